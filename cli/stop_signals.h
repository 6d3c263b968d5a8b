#pragma once

#include <signal.h>

#include <atomic>
#include <thread>

#include "analysis/worker_control.h"

namespace kelvaro::cli {

// Turns SIGINT and SIGTERM into a stop request of the run's workers, so that
// Ctrl+C or a service manager's stop ends the save the way the program's Stop
// does: the entry being written keeps what it holds and the report tells
// what was done. The signals are blocked in this thread (threads started
// later inherit the mask) and taken by a thread of their own with sigwait,
// so the stop goes through the worker's ordinary control, never from a signal
// handler. A second signal ends the program at once with 130.
class StopOnSignals {
  public:
    // Made before any other thread is started.
    explicit StopOnSignals(WorkerControl& control);
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;
    // Ends the waiting thread and restores the signal mask.
    ~StopOnSignals();

    // Whether a signal asked the run to stop.
    bool Stopped() const noexcept { return stopped_.load(); }

  private:
    void Wait(WorkerControl& control);

    sigset_t signals_;
    sigset_t previousMask_;
    std::atomic<bool> stopped_{false};
    std::atomic<bool> ending_{false};
    std::thread waiter_;
};

}  // namespace kelvaro::cli
