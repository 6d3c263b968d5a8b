#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <vector>

#include "controls/desktop_shell.h"

namespace kelvaro {

// Opens targets with the desktop's default application. xdg-open is started
// directly as a child process (no shell between) so that the program can tell
// whether the viewer it started still runs; without xdg-open, QDesktopServices
// takes over and the answer is always "not running".
class QtDesktopShell final : public QObject, public DesktopShell {
    Q_OBJECT
  public:
    bool open(const QString& target) override;
    bool isStillOpen(const QString& target) const override;

  private:
    struct Started {
        QString target;
        QPointer<QProcess> process;
    };
    std::vector<Started> started_;
};

}  // namespace kelvaro
