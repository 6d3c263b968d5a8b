/*
 * Chooses between an installed shell and the Qt one, and turns targets into URL text.
 */
#include "controls/desktop_shell.h"

#include <QUrl>

#include "controls/qt_desktop_shell.h"

namespace kelvaro {
namespace {

DesktopShell*& InstalledShell() {
    static DesktopShell* installed = nullptr;
    return installed;
}

}  // namespace

DesktopShell& CurrentDesktopShell() {
    static QtDesktopShell qtShell;
    DesktopShell* installed = InstalledShell();
    return installed ? *installed : qtShell;
}

void InstallDesktopShell(DesktopShell* shell) {
    InstalledShell() = shell;
}

QString TargetToUrlText(const QString& target) {
    if (target.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(target).toString(QUrl::FullyEncoded);
    if (target.contains(QStringLiteral("://")) || target.startsWith(QStringLiteral("mailto:"))) {
        return target;
    }
    return QStringLiteral("https://") + target;
}

}  // namespace kelvaro
