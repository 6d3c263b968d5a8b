#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The installation's settings. The installer writes them to MORVE.conf in the
// XDG configuration folders, in the [General] section, as QSettings keeps
// them; the program writes only the options a user sets from its menu
// (WriteSetting). No Qt here: the log and the command line read them on
// worker threads.
namespace kelvaro::platform {

// The settings file's base name: MORVE.conf.
inline constexpr std::string_view SettingsKey = "MORVE";

// Value names.
inline constexpr std::string_view FilePath = "FilePath";  // installation folder (log, help)
inline constexpr std::string_view LogPath = "LogPath";    // folder of the activity log
inline constexpr std::string_view CodePage = "CodePage";  // iconv name for non-UTF-8 entry names
inline constexpr std::string_view Salvage = "Salvage";    // 1: decode deflated entries past damage
inline constexpr std::string_view SalvagePlaceholder = "SalvagePlaceholder";  // its first character
// 0: an entry without sizes may write any amount (no expansion limit).
inline constexpr std::string_view ExpansionLimit = "ExpansionLimit";
// 1: link entries become symbolic links where they stay inside the folder.
inline constexpr std::string_view Links = "Links";
// 1: a repaired archive also stores what was recovered of damaged entries.
inline constexpr std::string_view IncludeDamaged = "IncludeDamaged";

// The settings file in use: MORVE.conf in $XDG_CONFIG_HOME (default ~/.config),
// else in the first folder of $XDG_CONFIG_DIRS (default /etc/xdg) that has one.
// Empty when there is none.
std::filesystem::path SettingsFile();

// The named value of the [General] section. Empty when the file or the value is
// missing, and when the value is 260 UTF-16 units or longer: a value longer than
// the program's path buffers is no value at all. Reads the file afresh on each
// call and never fails; safe on any thread.
std::string ReadSetting(std::string_view valueName);

// Sets the named value of the [General] section in the user's own MORVE.conf
// ($XDG_CONFIG_HOME, default ~/.config), keeping every other line. A user
// without a file of their own gets a copy of the one in use first, so that
// the installation's values still hold. The file is written beside its place
// and renamed into it, so a reader never sees half of it. False when it
// cannot be written.
bool WriteSetting(std::string_view valueName, std::string_view value);

}  // namespace kelvaro::platform
