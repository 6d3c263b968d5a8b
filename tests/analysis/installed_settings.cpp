/*
 * Points the whole process's XDG variables at a private folder, so only one such installation can
 * be in force at a time.
 */
#include "tests/analysis/installed_settings.h"

#include <cstdlib>
#include <filesystem>

namespace kelvaro::test {

InstalledSettings::InstalledSettings() {
    std::filesystem::create_directories(dir_ / "config");
    std::filesystem::create_directories(InstallFolder());
    dir_.Write("config/MORVE.conf", "[General]\nFilePath=" + InstallFolder().native() + "\n");
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    // This folder is not created here, so no system-wide configuration is found in place of the
    // private one.
    setenv("XDG_CONFIG_DIRS", (dir_ / "none").c_str(), 1);
}

InstalledSettings::~InstalledSettings() {
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CONFIG_DIRS");
}

std::string InstalledSettings::Log() const {
    const auto path = InstallFolder() / "Activity Log.txt";
    // Before anything is logged there is no file, and the log reads as empty.
    return std::filesystem::exists(path) ? ReadFile(path) : std::string();
}

}  // namespace kelvaro::test
