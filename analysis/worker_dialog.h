#pragma once

#include <QString>

#include "analysis/worker_control.h"
#include "analysis/worker_thread.h"
#include "controls/skinned_dialog.h"

namespace kelvaro {

// A dialog that runs a worker: its Pause/Resume button, its questions asked
// while the worker is held at a check point, and key and close handling that
// never ends the dialog under its running worker (Enter does nothing; Esc and
// the close box go to the dialog's own handlers).
class CWorkerDialog : public CSkinnedDialog {
  public:
    bool Paused() const { return paused_; }

  protected:
    CWorkerDialog(int dialogId, int pauseButtonId, QWidget* parent);

    // Asks a Yes/No question captioned AppTitle with the worker held; on No
    // the worker goes on and false is returned, on Yes it stays held.
    bool AskWithWorkerHeld(const QString& text);
    bool Asking() const { return asking_; }

    virtual void OnEscape() = 0;
    virtual void OnCloseRequest() = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    WorkerControl control_;
    WorkerThread worker_{control_};

  private:
    void OnPauseResume();

    int pauseButtonId_;
    bool paused_ = false;
    bool asking_ = false;
};

}  // namespace kelvaro
