#pragma once

// The seam through which the program opens a file or an address with the
// desktop's application (the log in an editor, the help, web and mail links).

#include <QString>

namespace kelvaro {

class DesktopShell {
  public:
    virtual ~DesktopShell() = default;

    // Opens a local path or an address ("https://...", "mailto:...", or a host
    // name, which is taken as a web address). No shell is involved, so the
    // target is never interpreted as a command line. False when nothing could
    // be started.
    virtual bool open(const QString& target) = 0;
    // Whether an application that open() started for this target is still
    // running. Desktops that hand the target to an already running program
    // answer false as soon as the hand-over is done.
    virtual bool isStillOpen(const QString& target) const = 0;
};

DesktopShell& CurrentDesktopShell();
// Installs `shell` (not owned); nullptr restores the Qt implementation.
void InstallDesktopShell(DesktopShell* shell);

// The address that a bare web host name or a path stands for, as a URL.
QString TargetToUrlText(const QString& target);

}  // namespace kelvaro
