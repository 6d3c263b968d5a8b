#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <thread>

#include "analysis/worker_control.h"
#include "controls/application_end.h"

namespace kelvaro {

// The thread of a dialog's worker. Waiting for it runs an event loop until the
// thread has ended, because the worker applies its window changes through
// blocking calls onto the interface thread; user input waits meanwhile, so no
// command can start a second worker while the first one winds up. While it
// runs it is the application's running work, so EndApplication stops it first.
class WorkerThread final : public QObject, public RunningWork {
    Q_OBJECT
  public:
    explicit WorkerThread(WorkerControl& control);
    ~WorkerThread() override;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts `work` on a new thread; at most once per object.
    void Start(std::function<void()> work);
    bool Running() const { return thread_.joinable() && !ended_.load(); }
    // Returns when the thread has ended (at once when it never started).
    void Wait();
    void StopAndWait() override;

  signals:
    void Ended();

  private:
    WorkerControl& control_;
    std::thread thread_;
    std::atomic<bool> ended_{false};
};

}  // namespace kelvaro
