/*
 * Changes the request flags under the mutex and wakes the worker, which sleeps until nothing
 * blocks it or a stop is requested.
 */
#include "analysis/worker_control.h"

namespace kelvaro {

void WorkerControl::Set(bool& request, bool value) {
    {
        std::lock_guard lock(mutex_);
        request = value;
        blocked_.store(paused_ || held_ || stop_, std::memory_order_release);
    }
    changed_.notify_all();
}

bool WorkerControl::WaitWhileBlocked() {
    std::unique_lock lock(mutex_);
    // stop_ is tested first, so a stop ends the wait even while paused or held.
    changed_.wait(lock, [this] { return stop_ || (!paused_ && !held_); });
    return !stop_;
}

}  // namespace kelvaro
