#include "saving/main_window_commands.h"

#include "analysis/activity_log.h"
#include "analysis/interface_call.h"
#include "controls/desktop_shell.h"
#include "controls/prompts.h"
#include "platform/settings.h"
#include "resources/fixed_texts.h"

namespace kelvaro {
namespace {

std::string KeptFilePath() {
    // Read afresh for each command, so a changed setting counts at once.
    return platform::ReadSetting(platform::FilePath);
}

MainWindowCommands StandInCommands() {
    MainWindowCommands commands;
    commands.viewLog = [] {
        CurrentDesktopShell().open(QString::fromStdString(ViewedLogPath(KeptFilePath()).native()));
    };
    commands.clearLog = [] {
        if (CurrentPrompts().ask("Do you want to clear Log File?", ToQString(AppCaption),
                                 MessageIcon::Question, MessageButtons::YesNo) == Answer::Yes) {
            ClearLog(KeptFilePath());
        }
    };
    commands.helpContents = [] {
        const auto manual = HelpManual(KeptFilePath());
        if (manual.empty()) return;
        const QString help = QString::fromStdString(manual.native());
        // A manual that is still open is left alone instead of being opened a second time.
        if (!CurrentDesktopShell().isStillOpen(help)) CurrentDesktopShell().open(help);
    };
    commands.aboutUs = [] {};
    return commands;
}

MainWindowCommands& Installed() {
    // Built on first use, so the order in which source files initialise their globals does not
    // matter.
    static MainWindowCommands commands = StandInCommands();
    return commands;
}

}  // namespace

void InstallMainWindowCommands(MainWindowCommands commands) {
    // Nothing is merged: a handler left empty in the new set is empty from then on, and callers
    // must test for that.
    Installed() = std::move(commands);
}

const MainWindowCommands& CurrentMainWindowCommands() {
    return Installed();
}

}  // namespace kelvaro
