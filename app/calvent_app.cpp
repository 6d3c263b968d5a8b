#include "app/calvent_app.h"

#include <QApplication>
#include <QTimer>

#include "app/calvent_dlg.h"
#include "app/instance_channel.h"
#include "app/main_window_texts.h"
#include "app/start_switches.h"
#include "controls/prompts.h"
#include "platform/settings.h"
#include "resources/fixed_texts.h"

namespace kelvaro {
namespace {

// How long a running copy may take to say what it shows.
constexpr int kInstanceAnswerTimeoutMs = 1000;

}  // namespace

int CCalventApp::Run(int& argc, char** argv) {
    QApplication application(argc, argv);
    // Ties the windows to the desktop entry: its name and icon in task bars.
    QGuiApplication::setDesktopFileName(QStringLiteral("kelvaro"));
    return Start(QApplication::arguments().mid(1));
}

int CCalventApp::Start(const QStringList& arguments) {
    // The main window hides during a repair run; the program ends only when
    // the main window's run ends.
    QApplication::setQuitOnLastWindowClosed(false);

    // Answer from the start, so that a copy that is only showing the message
    // below keeps further copies quiet.
    // The archives go to a copy whose main window is showing: "Open with" on
    // a running program adds to its list rather than losing them.
    const QStringList archives = ArchiveArguments(arguments);
    InstanceChannel instances;
    instances.Listen();
    const InstanceVerdict verdict =
        DecideOnRunningCopies(instances.AskOthers(kInstanceAnswerTimeoutMs, archives));
    if (verdict == InstanceVerdict::EndWithMessage) {
        CurrentPrompts().ask(QStringLiteral("Another instance of program is already running"),
                             main_window_text::Caption(), MessageIcon::Information,
                             MessageButtons::Ok);
    }
    if (verdict != InstanceVerdict::Start) return 0;

    SetSkinFolder(SkinFolderBeside(QCoreApplication::applicationFilePath().toStdString()));

    // There is no automation object to register here: the registration
    // switches only end the program.
    const StartAction action = ParseStartSwitches(arguments);
    if (action == StartAction::Register || action == StartAction::Unregister) return 0;

    CCalventDlg mainWindow(platform::ReadSetting(platform::FilePath), StartupSplash::Show);
    // Listed once the window is up, so that a message about them has its owner.
    if (!archives.isEmpty()) {
        QTimer::singleShot(0, &mainWindow,
                           [&mainWindow, archives] { mainWindow.AddNamedArchives(archives); });
    }
    instances.SetArchiveReceiver([&mainWindow](const QStringList& handed) {
        // Hidden during a repair run, the list cannot take them.
        if (!mainWindow.isVisible()) return false;
        // Answered at once; a message about them must not keep the caller waiting.
        QTimer::singleShot(0, &mainWindow, [&mainWindow, handed] {
            mainWindow.raise();
            mainWindow.activateWindow();
            mainWindow.AddNamedArchives(handed);
        });
        return true;
    });
    mainWindow.RunModal();
    instances.SetArchiveReceiver({});
    return 0;
}

}  // namespace kelvaro
