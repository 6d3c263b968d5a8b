#pragma once

#include <functional>

namespace kelvaro {

// The main window's commands that the preview's menu offers too. The main
// window installs its own handlers; until it does, View Log, Clear Log and
// Contents act on the installation's log and help directly and About Us does
// nothing.
struct MainWindowCommands {
    std::function<void()> viewLog;       // OnViewLog
    std::function<void()> clearLog;      // OnClearLog
    std::function<void()> helpContents;  // OnHelpContents
    std::function<void()> aboutUs;       // OnAboutUs
};

void InstallMainWindowCommands(MainWindowCommands commands);
const MainWindowCommands& CurrentMainWindowCommands();

}  // namespace kelvaro
