#pragma once

#include <memory>

#include "analysis/preview_target.h"
#include "analysis/worker_dialog.h"
#include "engine/extraction/zip_archive.h"

namespace kelvaro {

class AnalysisDialogHost;
class CTextProgressCtrl;

// The analysis dialog: runs AnalysisWorker over the preview's current archive
// on a thread of its own, shows its bar, and offers Pause/Resume, Stop and
// (through Esc) the end of the application. It closes itself when the worker
// has finished. It never ends while its worker runs: Enter does nothing, and
// the close box asks the Stop question.
class CProgressBar : public CWorkerDialog {
    Q_OBJECT
  public:
    CProgressBar(PreviewTarget& preview, CZipArchive& archive, QWidget* parent = nullptr);
    ~CProgressBar() override;

    // Runs the dialog modally and returns once its worker thread has ended.
    void RunModal();

    // Applied on the interface thread for the worker.
    int ShownProgress() const;
    void ShowProgress(int percent);
    void OnWorkerFinished();

  signals:
    // Each bar position shown, as it is applied.
    void ProgressShown(int percent);

  protected:
    void OnInitDialog() override;
    void OnEscape() override;
    void OnCloseRequest() override;

  private:
    void OnStop();
    // Holds the worker while the question is up; true for Yes.
    bool AskHeld(std::string_view text);
    // Ends the dialog on the worker's completion, unless a question is up.
    void ActOnFinished();
    void StopWorker();

    PreviewTarget& preview_;
    CZipArchive& archive_;
    CTextProgressCtrl* bar_;
    std::unique_ptr<AnalysisDialogHost> host_;
    bool finished_ = false;  // the dialog's analysis-finished flag
};

// The analysis dialog open right now, or nullptr.
CProgressBar* CurrentAnalysisDialog();

}  // namespace kelvaro
