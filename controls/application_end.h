#pragma once

namespace kelvaro {

// The worker that a dialog runs right now, as the application's end sees it.
class RunningWork {
  public:
    virtual ~RunningWork() = default;
    // Requests the stop and returns when the worker thread has ended, keeping
    // the interface responsive meanwhile (an event loop, never a blocked thread).
    virtual void StopAndWait() = 0;
};

// A dialog registers its worker while it runs, and clears it (nullptr) after.
void SetRunningWork(RunningWork* work);

// Ends the whole application in order: stops the running worker first, then
// ends every open dialog, the hidden main window included, without asking and
// without logging, so that start-up returns and the process exits with code 0.
// Only the user-interface thread calls it.
void EndApplication();

// True once EndApplication has begun: code that regains control after a modal
// dialog returns opens nothing further.
bool ApplicationEnding();

// For tests that run several applications' worth of dialogs in one process.
void ResetApplicationEnding();

}  // namespace kelvaro
