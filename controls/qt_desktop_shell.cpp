/*
 * Starts the opener detached for a target, remembers the target with the process id, and later
 * answers whether it is still open by looking that id up in /proc. Entries whose process has ended
 * are dropped at the next open, so finished viewers do not pile up.
 */
#include "controls/qt_desktop_shell.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <algorithm>

namespace kelvaro {

QtDesktopShell::QtDesktopShell(QString opener) : opener_(std::move(opener)) {}

bool QtDesktopShell::open(const QString& target) {
    const QString url = TargetToUrlText(target);
    std::erase_if(started_,
                  [](const Started& entry) { return !ProcessIsRunning(entry.processId); });

    qint64 processId = 0;
    if (QProcess::startDetached(opener_, {url}, QString(), &processId)) {
        started_.push_back({target, processId});
        return true;
    }
    // This path has no process id to record, so it adds nothing to started_.
    return QDesktopServices::openUrl(QUrl(url));
}

bool QtDesktopShell::isStillOpen(const QString& target) const {
    return std::ranges::any_of(started_, [&](const Started& entry) {
        return entry.target == target && ProcessIsRunning(entry.processId);
    });
}

bool ProcessIsRunning(qint64 processId) {
    if (processId <= 0) return false;
    // /proc/<pid>/stat: "pid (name) state ..."; the name may hold anything,
    // so the state follows the last parenthesis.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    // The state is two characters past the parenthesis: in "42 (a) b) S 1" the last one is at
    // index 8 and the S at 10.
    if (nameEnd < 0 || nameEnd + 2 >= line.size()) return false;
    const char state = line.at(nameEnd + 2);
    return state != 'Z' && state != 'X';
}

}  // namespace kelvaro
