#include "saving/file_save_dialog.h"

#include <QPushButton>

#include "analysis/activity_log.h"
#include "analysis/interface_call.h"
#include "analysis/run_state.h"
#include "controls/application_end.h"
#include "controls/prompts.h"
#include "controls/text_progress_ctrl.h"
#include "controls/transparent_static2.h"
#include "resources/fixed_texts.h"
#include "saving/save_dialog_host.h"
#include "saving/save_worker.h"
#include "saving/view_log_dialog.h"

namespace kelvaro {
namespace {

constexpr int kPauseButton = 1023;
constexpr int kStopButton = 1022;
constexpr int kCurrentBar = 1021;
constexpr int kOverallBar = 1032;

CFileSave* currentFileSaveDialog = nullptr;

}  // namespace

CFileSave* CurrentFileSaveDialog() {
    return currentFileSaveDialog;
}

CFileSave::CFileSave(SaveRequest request, CZipArchive& archive, QWidget* parent)
    : CWorkerDialog(DialogId::FileSaving, kPauseButton, parent),
      request_(std::move(request)),
      archive_(archive),
      currentBar_(Control<CTextProgressCtrl>(kCurrentBar)),
      overallBar_(Control<CTextProgressCtrl>(kOverallBar)),
      host_(std::make_unique<SaveDialogHost>(*this)) {
    connect(Control<QPushButton>(kStopButton), &QPushButton::clicked, this,
            [this] { AskToStop("Saving is in Process,Do you want to Stop?"); });
}

CFileSave::~CFileSave() {
    worker_.Wait();
    if (currentFileSaveDialog == this) currentFileSaveDialog = nullptr;
}

void CFileSave::OnInitDialog() {
    currentFileSaveDialog = this;
    worker_.Start([this] { SaveWorker(*host_, control_, request_, archive_).Run(); });
}

void CFileSave::RunModal() {
    exec();
    worker_.Wait();
    currentFileSaveDialog = nullptr;
    if (!finished_ || ApplicationEnding()) return;
    const SaveTally& tally = host_->Tally();
    const QString message = QString::fromStdString(tally.CompletionMessage());
    if (completed_) {
        // A repaired archive is a file: its folder is the one chosen for it.
        const std::filesystem::path folder = request_.folders == ArchiveFolders::RepairedArchive
                                                 ? request_.destination
                                                 : tally.FolderWritten();
        CViewLog completion(message, QString::fromStdString(folder.native()));
        completion.exec();
    } else {
        // Back to the preview: the user still learns how this archive came out.
        CurrentPrompts().ask(message, ToQString(AppTitle), MessageIcon::Information,
                             MessageButtons::Ok);
    }
}

void CFileSave::ShowCurrentProgress(int percent) {
    currentBar_->SetPos(percent);
    emit CurrentProgressShown(percent);
}

void CFileSave::ShowOverallProgress(int percent) {
    overallBar_->SetPos(percent);
}

void CFileSave::ShowText(int id, const QString& text) {
    Control<CTransparentStatic2>(id)->SetWindowText(text);
}

void CFileSave::OnSavingDone() {
    savingDone_ = true;
    // Acted on once the worker's call has returned, as a repaint would be.
    QMetaObject::invokeMethod(this, &CFileSave::ActOnSavingDone, Qt::QueuedConnection);
}

void CFileSave::ActOnSavingDone() {
    if (!savingDone_ || Asking()) return;
    savingDone_ = false;
    finished_ = true;
    completed_ = request_.mode == SaveMode::All || TotalFileCount() == 1;
    // Ending the modal run hides the dialog; RunModal shows the completion next.
    done(completed_ ? QDialog::Accepted : QDialog::Rejected);
}

void CFileSave::AskToStop(const char* text) {
    if (!AskWithWorkerHeld(text)) {
        ActOnSavingDone();
        return;
    }
    savingDone_ = false;
    // The hold only takes effect at the worker's next check point, and it logs
    // on its way there; so the abort lines wait for its end, and the two never
    // append at once.
    worker_.StopAndWait();
    AppendLog("\r\n");
    AppendLog("\r\n");
    AppendLog("******************* Repairing aborted***********************************");
    EndApplication();
}

void CFileSave::OnEscape() {
    AskToStop("Saving is in process, Do you want to exit ? ");
}

void CFileSave::OnCloseRequest() {
    AskToStop("Saving is in Process,Do you want to exit?");
}

}  // namespace kelvaro
