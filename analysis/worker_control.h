#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace kelvaro {

// The requests that a dialog makes of its worker: pause (the user's Pause), hold
// (a question is on screen) and stop. The worker looks at them at its check
// points; a check point that finds nothing requested costs one atomic load.
class WorkerControl {
  public:
    void Pause() { Set(paused_, true); }
    void Resume() { Set(paused_, false); }
    void Hold() { Set(held_, true); }
    void Release() { Set(held_, false); }
    // Final: the worker leaves at its next check point, even a paused or held one.
    void RequestStop() { Set(stop_, true); }

    // True when a check point would wait or stop; lets a worker hand over what it
    // has batched before it waits.
    bool Blocked() const noexcept { return blocked_.load(std::memory_order_acquire); }
    // Waits while paused or held. True to go on, false when stop is requested.
    bool CheckPoint() { return !Blocked() || WaitWhileBlocked(); }

  private:
    void Set(bool& request, bool value);
    bool WaitWhileBlocked();

    std::mutex mutex_;
    std::condition_variable changed_;
    bool paused_ = false;
    bool held_ = false;
    bool stop_ = false;
    std::atomic<bool> blocked_{false};  // paused_ || held_ || stop_, kept under mutex_
};

}  // namespace kelvaro
