// Shows the real main window (or, with --about, the About dialog over it) in a
// real window with the given archives listed, and optionally writes a
// screenshot of the screen around it:
//   kelvaro_main_preview [--about] [--screenshot file.png] [--delay ms] [archive...]
// The activity log goes wherever the installation settings say.

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/about_dlg.h"
#include "app/calvent_dlg.h"
#include "platform/settings.h"

namespace {

using namespace kelvaro;

void GrabScreenAndQuit(const QWidget& window, const QString& file) {
    const QRect area = window.frameGeometry().adjusted(-24, -24, 24, 24);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(),
                                                                      area.width(), area.height());
    if (!shot.save(file, "PNG")) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    QApplication::exit(0);  // quit() would ask the main window to close first
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    const auto takeValue = [&arguments](const QString& option) {
        const qsizetype at = arguments.indexOf(option);
        if (at < 0 || at + 1 >= arguments.size()) return QString();
        const QString value = arguments.at(at + 1);
        arguments.remove(at, 2);
        return value;
    };
    const QString screenshot = takeValue(QStringLiteral("--screenshot"));
    const QString delay = takeValue(QStringLiteral("--delay"));
    const bool about = arguments.removeAll(QStringLiteral("--about")) > 0;

    CCalventDlg mainWindow(platform::ReadSetting(platform::FilePath));
    mainWindow.move(24, 24);
    mainWindow.show();
    mainWindow.AddSourceFiles(arguments);
    CAboutDlg aboutDialog(&mainWindow);
    if (about) aboutDialog.show();
    const QWidget& shown = about ? static_cast<QWidget&>(aboutDialog) : mainWindow;
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(delay.isEmpty() ? 800 : delay.toInt(),
                           [&shown, screenshot] { GrabScreenAndQuit(shown, screenshot); });
    }
    return QApplication::exec();
}
