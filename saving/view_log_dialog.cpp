#include "saving/view_log_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "analysis/activity_log.h"
#include "analysis/interface_call.h"
#include "controls/application_end.h"
#include "controls/prompts.h"
#include "controls/url_link_button.h"
#include "resources/fixed_texts.h"
#include "saving/main_window_commands.h"

namespace kelvaro {
namespace {

constexpr int kMessageText = 1024;
constexpr int kViewLogBox = 1025;
constexpr int kOkButton = 1026;
constexpr int kOpenFolderLink = 1027;

}  // namespace

CViewLog::CViewLog(const QString& message, const QString& folder, QWidget* parent)
    : CSkinnedDialog(DialogId::ViewLog, parent) {
    Control<QLabel>(kMessageText)->setText(message);
    // The link opens the folder through the desktop shell, started detached
    // like the log viewer, so it outlives the program that ends on OK.
    auto* openFolder = Control<CURLLinkButton>(kOpenFolderLink);
    openFolder->SetTarget(folder);
    openFolder->setHidden(folder.isEmpty());
    connect(Control<QPushButton>(kOkButton), &QPushButton::clicked, this, &CViewLog::OnOk);
}

void CViewLog::OnInitDialog() {
    Control<QCheckBox>(kViewLogBox)->setChecked(false);
    AppendLog("\r\n");
    AppendLog("\r\n");
    AppendLog(
        "******************* Repairing Completed successfully***********************************");
}

void CViewLog::OnOk() {
    // The main window's View Log: the log in the FilePath folder kept at
    // start-up, opened the same way.
    if (Control<QCheckBox>(kViewLogBox)->isChecked()) {
        if (const auto& viewLog = CurrentMainWindowCommands().viewLog) viewLog();
    }
    EndApplication();
}

void CViewLog::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        CSkinnedDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    if (CurrentPrompts().ask(" Saving Process is in running, Do you want to exit ? ",
                             ToQString(AppCaption), MessageIcon::Question,
                             MessageButtons::YesNo) == Answer::Yes) {
        EndApplication();
    }
}

void CViewLog::closeEvent(QCloseEvent* event) {
    event->ignore();
    EndApplication();
}

}  // namespace kelvaro
