// A program that asks the desktop shell to open one target and ends at once,
// as the program does when View Log File is ticked on the completion dialog.
//   kelvaro_open_and_end <opener> <target>
#include <QCoreApplication>

#include "controls/qt_desktop_shell.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) return 2;
    kelvaro::QtDesktopShell shell(QString::fromLocal8Bit(argv[1]));
    return shell.open(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
