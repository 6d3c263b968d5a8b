// The main window's option, log, help, About and exit commands.
#include <QAction>
#include <QCheckBox>
#include <QRadioButton>

#include "analysis/activity_log.h"
#include "analysis/run_state.h"
#include "app/about_dlg.h"
#include "app/calvent_dlg.h"
#include "app/main_window_texts.h"
#include "app/menu_bar_builder.h"
#include "app/run_log.h"
#include "controls/desktop_shell.h"
#include "controls/prompts.h"
#include "engine/scan/repair_state.h"
#include "platform/settings.h"
#include "resources/fixed_texts.h"
#include "resources/menu_template.h"

namespace kelvaro {
namespace {

namespace text = main_window_text;

// Sets an option's control for a menu command, which runs the command itself:
// the control must not run it a second time.
void SetQuietly(QAbstractButton& control, bool checked) {
    const QSignalBlocker quiet(&control);
    control.setChecked(checked);
}

}  // namespace

void CCalventDlg::OnMenuCommand(int command) {
    switch (command) {
        case MenuCommand::SelectFile:
            return OnBrowse();
        case MenuCommand::Exit:
            return OnExit();
        case MenuCommand::QuickRepair:
            return OnQuickRepair(CommandSource::Menu);
        case MenuCommand::AdvanceRepair:
            return OnAdvanceRepair(CommandSource::Menu);
        case MenuCommand::SkipPreview:
            return OnSkipPreview(CommandSource::Menu);
        case MenuCommand::SalvageDamagedData:
            return OnSalvageDamagedData();
        case MenuCommand::ViewLog:
            return OnViewLog();
        case MenuCommand::ClearLog:
            return OnClearLog();
        case MenuCommand::AboutUs:
            return OnAboutUs();
        case MenuCommand::Contents:
            return OnHelpContents();
        default:
            return;  // Save Current File and Save All belong to the preview
    }
}

void CCalventDlg::OnQuickRepair(CommandSource source) {
    SetRepairMode(RepairMode::Quick);
    if (source == CommandSource::Menu) SetQuietly(*Control<QRadioButton>(1039), true);
    LogRepairModeChoice(RepairMode::Quick);
}

void CCalventDlg::OnAdvanceRepair(CommandSource source) {
    SetRepairMode(RepairMode::Advance);
    if (source == CommandSource::Menu) SetQuietly(*Control<QRadioButton>(1040), true);
    LogRepairModeChoice(RepairMode::Advance);
}

void CCalventDlg::OnSkipPreview(CommandSource source) {
    auto* box = Control<QCheckBox>(1004);
    if (source == CommandSource::Menu) SetQuietly(*box, !SkipPreview());
    SetSkipPreview(box->isChecked());
}

void CCalventDlg::OnSalvageDamagedData() {
    QAction* item = FindMenuCommand(*this, MenuCommand::SalvageDamagedData);
    if (platform::WriteSetting(platform::Salvage, item->isChecked() ? "1" : "0")) return;
    // The item shows what the next save will do.
    item->setChecked(!item->isChecked());
    CurrentPrompts().ask(text::SettingNotKept, text::Caption(), MessageIcon::Information,
                         MessageButtons::Ok);
}

void CCalventDlg::OnViewLog() {
    OpenOrSay(QString::fromStdString(ViewedLogPath(keptFilePath_).string()));
}

void CCalventDlg::OpenOrSay(const QString& file) {
    // Without a viewer the command would do nothing at all.
    if (CurrentDesktopShell().open(file)) return;
    CurrentPrompts().ask(text::NoViewer + file, text::Caption(), MessageIcon::Information,
                         MessageButtons::Ok);
}

void CCalventDlg::OnClearLog() {
    if (CurrentPrompts().ask(text::ClearLogFile, text::Caption(), MessageIcon::Question,
                             MessageButtons::YesNo) != Answer::Yes) {
        return;
    }
    ClearLog(keptFilePath_);
}

void CCalventDlg::OnHelpContents() {
    // Installations may move the help: the setting is read afresh each time.
    const auto manual = HelpManual(platform::ReadSetting(platform::FilePath));
    // Without a manual the desktop would only complain; the program says nothing.
    if (manual.empty()) return;
    const QString page = QString::fromStdString(manual.native());
    DesktopShell& shell = CurrentDesktopShell();
    if (shell.isStillOpen(page)) return;  // the help is already on screen
    OpenOrSay(page);
}

void CCalventDlg::OnAboutUs() {
    CAboutDlg about(this);
    about.exec();
}

void CCalventDlg::OnExit() {
    if (CurrentPrompts().ask(text::ExitQuestion, text::Title(), MessageIcon::Question,
                             MessageButtons::YesNo) == Answer::Yes) {
        reject();
    }
}

}  // namespace kelvaro
