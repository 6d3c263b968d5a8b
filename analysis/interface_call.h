#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>
#include <string_view>
#include <utility>

namespace kelvaro {

// Runs `change` on the thread of `window` and returns when it has been applied,
// so that a worker reads back exactly what it set. Called on the window's own
// thread it simply runs. The interface thread must never wait for the calling
// worker without an event loop, or both would wait for ever.
template <class Change>
void CallOnInterfaceThread(QObject& window, Change&& change) {
    if (QThread::currentThread() == window.thread()) {
        std::forward<Change>(change)();
        return;
    }
    QMetaObject::invokeMethod(&window, std::forward<Change>(change), Qt::BlockingQueuedConnection);
}

inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace kelvaro
