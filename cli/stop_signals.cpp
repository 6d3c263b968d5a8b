#include "cli/stop_signals.h"

#include <pthread.h>

#include <cstdlib>

namespace kelvaro::cli {

namespace {

constexpr int kStoppedBySignal = 130;

}  // namespace

StopOnSignals::StopOnSignals(WorkerControl& control) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, &previousMask_);
    waiter_ = std::thread([this, &control] { Wait(control); });
}

StopOnSignals::~StopOnSignals() {
    ending_ = true;
    // Blocked everywhere, the signal can only reach the waiter's sigwait.
    pthread_kill(waiter_.native_handle(), SIGTERM);
    waiter_.join();
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void StopOnSignals::Wait(WorkerControl& control) {
    for (;;) {
        int signal = 0;
        if (sigwait(&signals_, &signal) != 0 || ending_) return;
        // The user who presses Ctrl+C again does not want to wait any more.
        if (stopped_.exchange(true)) std::_Exit(kStoppedBySignal);
        control.RequestStop();
    }
}

}  // namespace kelvaro::cli
