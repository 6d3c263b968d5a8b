#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

// The activity log, "Activity Log.txt": UTF-8 text to which every step of a run
// is appended piece by piece. It keeps nothing in memory; each piece is one
// open, write and close of the file.
namespace kelvaro {

inline constexpr std::string_view ActivityLogFileName = "Activity Log.txt";
// A log larger than this is deleted before the next piece, so it starts again empty.
inline constexpr std::uintmax_t ActivityLogSizeLimit = 5'242'880;
// Longest piece in bytes; a longer text is cut at the last character boundary before it.
inline constexpr std::size_t ActivityLogPieceLimit = 200;

// The user's own data folder, ${XDG_DATA_HOME:-~/.local/share}/Kelvaro,
// created when missing: the log's folder when no FilePath is set (a program
// installed by a package, or started before its settings were written).
// Empty only when neither XDG_DATA_HOME nor HOME is set.
std::filesystem::path UserDataFolder();

// Where the next piece goes, found afresh at every append: the LogPath setting
// when it names something that exists, else the FilePath setting, else
// UserDataFolder().
std::filesystem::path ActivityLogPath();

// Appends one piece (callers add their own "\r\n" pieces). Makes a read-only
// log writable by its owner first, and holds an exclusive lock on the file for
// the append, so appends of two running copies never interleave. False when the
// piece was lost (folder missing or not writable); callers go on either way.
bool AppendLog(std::string_view text);

// The log as View and Clear address it: always in the kept FilePath folder
// (UserDataFolder() when that is empty), even when LogPath sends the appends
// elsewhere.
std::filesystem::path ViewedLogPath(std::string_view keptFilePath);
// Deletes the viewed log (failure ignored) and appends one line end.
void ClearLog(std::string_view keptFilePath);

}  // namespace kelvaro
