#include "analysis/worker_thread.h"

#include <QEventLoop>

namespace kelvaro {

WorkerThread::WorkerThread(WorkerControl& control) : control_(control) {}

WorkerThread::~WorkerThread() {
    // A dialog always waits before it goes; this only covers an unwinding exception.
    if (thread_.joinable()) StopAndWait();
}

void WorkerThread::Start(std::function<void()> work) {
    ended_ = false;
    SetRunningWork(this);
    thread_ = std::thread([this, work = std::move(work)] {
        work();
        ended_ = true;
        // Queued: dropped if this object is gone, delivered to a waiting loop otherwise.
        QMetaObject::invokeMethod(
            this, [this] { emit Ended(); }, Qt::QueuedConnection);
    });
}

void WorkerThread::Wait() {
    if (thread_.joinable() && !ended_) {
        QEventLoop loop;
        connect(this, &WorkerThread::Ended, &loop, &QEventLoop::quit);
        // Checked after connecting: an end signalled in between still reaches the loop.
        if (!ended_) loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // A nested wait (EndApplication during this one) may have joined already.
    if (thread_.joinable()) thread_.join();
    SetRunningWork(nullptr);
}

void WorkerThread::StopAndWait() {
    control_.RequestStop();
    Wait();
}

}  // namespace kelvaro
