#include "controls/qt_desktop_shell.h"

#include <QDesktopServices>
#include <QUrl>
#include <algorithm>

namespace kelvaro {

bool QtDesktopShell::open(const QString& target) {
    const QString url = TargetToUrlText(target);
    std::erase_if(started_, [](const Started& entry) { return entry.process.isNull(); });

    auto* process = new QProcess(this);
    // A finished viewer's process object is no longer needed.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start(QStringLiteral("xdg-open"), {url});
    if (process->waitForStarted()) {
        started_.push_back({target, process});
        return true;
    }
    delete process;
    return QDesktopServices::openUrl(QUrl(url));
}

bool QtDesktopShell::isStillOpen(const QString& target) const {
    return std::ranges::any_of(started_, [&](const Started& entry) {
        return entry.target == target && entry.process &&
               entry.process->state() != QProcess::NotRunning;
    });
}

}  // namespace kelvaro
