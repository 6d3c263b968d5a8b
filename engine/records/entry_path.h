#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kelvaro {

// Turns an entry name as the archive stores it into the form the engine hands
// out: "/" separators become "\", like those of names made on Windows.
void UseBackslashes(std::string& name);

// Maps an entry name with "\" separators to a path relative to the destination
// folder, as text with "/" separators: a drive part and leading separators are
// dropped, empty and "." components vanish, control bytes become "_".
// Whatever the name holds, the result never leads outside the folder.
struct EntryOutputText {
    std::string relative;
    bool leavesFolder = false;  // a ".." component: the entry is not written
};
EntryOutputText RelativeOutputText(std::string_view name);
// The same into target, whose text keeps its storage: for a pass over every
// entry that needs no copy of the paths.
void FillRelativeOutputText(std::string_view name, EntryOutputText& target);
// The text of JoinedPath(folder, RelativeOutputText(name).relative), made in
// path, whose block is kept from call to call; true when the name leads
// outside the folder.
bool AssignOutputPath(std::string& path, std::string_view folder, std::string_view name);
// Whether a name as the archive stores it, with "/" separators, is its own
// output text: RelativeOutputText of it with "\" separators gives its bytes
// back. So it is for nearly every name, and one pass tells it without making
// the text.
bool IsOwnOutputText(std::string_view storedName);
// Whether RelativeOutputText(name) leads outside the folder, told without
// making the path.
bool LeavesFolder(std::string_view name);

// The text of std::filesystem::path(folder) / relative, for a relative path,
// without parsing either into components.
std::string JoinedPath(std::string_view folder, std::string_view relative);

// Whether a symbolic link in linkFolder (relative to the destination folder)
// to target leads to a place inside the destination folder, however the links
// made before it lead: the target is relative, climbs with ".." no higher
// than the destination folder and then only descends. The folders it climbs
// out of are real ones, made for the link's own path, and each link it may
// descend through was held to the same rule.
bool LinkTargetStaysInside(const std::filesystem::path& linkFolder, std::string_view target);

// Makes the folder and every missing folder above it. False when one cannot be
// made, for example because a file stands in its place.
bool ForceDirectory(const std::filesystem::path& folder);

}  // namespace kelvaro
