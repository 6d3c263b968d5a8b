/*
 * Runs the analysis on a worker thread and controls it from the interface thread. OnInitDialog
 * starts the worker; its completion queues ActOnFinished, which ends the dialog with Rejected,
 * while a confirmed Stop ends it with Accepted. A completion that arrives while a question is up
 * stays noted in finished_ until the question is answered.
 */
#include "analysis/progress_bar_dialog.h"

#include <QPushButton>

#include "analysis/analysis_dialog_host.h"
#include "analysis/analysis_worker.h"
#include "analysis/interface_call.h"
#include "controls/application_end.h"
#include "controls/text_progress_ctrl.h"
#include "engine/scan/repair_state.h"

namespace kelvaro {
namespace {

constexpr int kPauseButton = 1027;
constexpr int kStopButton = 1026;
constexpr int kProgressBar = 1024;

// Set in OnInitDialog, and cleared by RunModal or the destructor.
CProgressBar* currentAnalysisDialog = nullptr;

}  // namespace

CProgressBar* CurrentAnalysisDialog() {
    return currentAnalysisDialog;
}

CProgressBar::CProgressBar(PreviewTarget& preview, CZipArchive& archive, QWidget* parent)
    : CWorkerDialog(DialogId::Analysis, kPauseButton, parent),
      preview_(preview),
      archive_(archive),
      bar_(Control<CTextProgressCtrl>(kProgressBar)),
      host_(std::make_unique<AnalysisDialogHost>(*this, preview)) {
    connect(Control<QPushButton>(kStopButton), &QPushButton::clicked, this, &CProgressBar::OnStop);
}

CProgressBar::~CProgressBar() {
    // host_ is destroyed before the base class's worker_, so the thread that uses it must have
    // ended by then.
    worker_.Wait();
    if (currentAnalysisDialog == this) currentAnalysisDialog = nullptr;
}

void CProgressBar::OnInitDialog() {
    currentAnalysisDialog = this;
    worker_.Start([this] { AnalysisWorker(*host_, control_, archive_).Run(); });
}

void CProgressBar::RunModal() {
    exec();
    worker_.Wait();
    currentAnalysisDialog = nullptr;
}

int CProgressBar::ShownProgress() const {
    return bar_->GetPos();
}

void CProgressBar::ShowProgress(int percent) {
    bar_->SetPos(percent);
    emit ProgressShown(percent);
}

void CProgressBar::OnWorkerFinished() {
    finished_ = true;
    // Acted on once the worker's call has returned, as a repaint would be.
    QMetaObject::invokeMethod(this, &CProgressBar::ActOnFinished, Qt::QueuedConnection);
}

void CProgressBar::ActOnFinished() {
    // Both the queued call and AskHeld can come here for one completion; clearing finished_ lets
    // only the first of them call done.
    if (!finished_ || Asking()) return;
    finished_ = false;
    done(QDialog::Rejected);
}

bool CProgressBar::AskHeld(std::string_view text) {
    if (AskWithWorkerHeld(ToQString(text))) return true;
    // ActOnFinished returned early if the completion came during the question, so it gets its
    // second chance here.
    ActOnFinished();
    return false;
}

void CProgressBar::StopWorker() {
    // Drops a completion noted so far, so that its queued ActOnFinished finds nothing to do.
    finished_ = false;
    worker_.StopAndWait();
    // The worker closes what it holds; this covers a stop between its own steps.
    archive_.CloseArchive(true);
}

void CProgressBar::OnStop() {
    // After Yes the worker is still held, so StopWorker has to follow.
    if (!AskHeld("Do you want to Stop the analysis process ")) return;
    ClearDescriptorSeen();
    StopWorker();
    done(QDialog::Accepted);
}

void CProgressBar::OnEscape() {
    if (!AskHeld("Do you want to exit ? ")) return;
    StopWorker();
    EndApplication();
}

void CProgressBar::OnCloseRequest() {
    OnStop();
}

}  // namespace kelvaro
