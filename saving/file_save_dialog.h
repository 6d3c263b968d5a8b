#pragma once

#include <memory>

#include "analysis/worker_dialog.h"
#include "engine/extraction/zip_archive.h"
#include "saving/save_request.h"

namespace kelvaro {

class SaveDialogHost;
class CTextProgressCtrl;

// The file saving dialog: runs SaveWorker for one save request, shows its two
// bars and three texts, and offers Pause/Resume, Stop, the close box and Esc
// (each of the last three asks, and Yes ends the application). When the save
// has finished it shows the completion dialog, except after Save Current File
// in a run of several archives, where a notice tells how the save came out and
// the preview takes over again. When the
// worker ends early (an archive has gone) the dialog stays, stalled, until the
// user ends the application.
class CFileSave : public CWorkerDialog {
    Q_OBJECT
  public:
    CFileSave(SaveRequest request, CZipArchive& archive, QWidget* parent = nullptr);
    ~CFileSave() override;

    // Runs the dialog modally, then the completion dialog when the save has
    // finished. Returns only when the preview is to take over again, or when
    // the application is ending.
    void RunModal();
    bool WorkerRunning() const { return worker_.Running(); }

    // Applied on the interface thread for the worker.
    void ShowCurrentProgress(int percent);
    void ShowOverallProgress(int percent);
    void ShowText(int id, const QString& text);
    void OnSavingDone();

  signals:
    // Each position of the current bar, as it is applied.
    void CurrentProgressShown(int percent);

  protected:
    void OnInitDialog() override;
    void OnEscape() override;
    void OnCloseRequest() override;

  private:
    void AskToStop(const char* text);
    void ActOnSavingDone();

    SaveRequest request_;
    CZipArchive& archive_;
    CTextProgressCtrl* currentBar_;
    CTextProgressCtrl* overallBar_;
    std::unique_ptr<SaveDialogHost> host_;
    bool savingDone_ = false;  // the saving-done flag
    bool finished_ = false;    // the worker raised the saving-done flag
    bool completed_ = false;   // the completion dialog follows
};

// The file saving dialog open right now, or nullptr.
CFileSave* CurrentFileSaveDialog();

}  // namespace kelvaro
