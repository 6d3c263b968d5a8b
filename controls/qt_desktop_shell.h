#pragma once

#include <QString>
#include <vector>

#include "controls/desktop_shell.h"

namespace kelvaro {

// Opens targets with the desktop's default application. The opener (xdg-open)
// is started detached, directly and without a shell: it belongs to the
// desktop session, not to the program, so a viewer asked for just before the
// program ends still opens. Its process id is kept, so that the program can
// tell whether the viewer it started still runs; without the opener,
// QDesktopServices takes over and the answer is always "not running".
class QtDesktopShell final : public DesktopShell {
  public:
    // `opener` is the program given each target's URL as its only argument.
    explicit QtDesktopShell(QString opener = QStringLiteral("xdg-open"));

    bool open(const QString& target) override;
    bool isStillOpen(const QString& target) const override;

  private:
    struct Started {
        QString target;
        qint64 processId;
    };

    QString opener_;
    std::vector<Started> started_;
};

// Whether the process exists and has not ended (a process that ended but was
// not yet reaped by its parent counts as ended).
bool ProcessIsRunning(qint64 processId);

}  // namespace kelvaro
