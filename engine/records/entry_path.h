#pragma once

#include <filesystem>
#include <string_view>

namespace kelvaro {

struct EntryOutputPath {
    std::filesystem::path relative;
    bool leavesFolder = false;  // a ".." component: the entry is not written
};

// Maps an entry name with "\" separators to a path relative to the destination
// folder: a drive part and leading separators are dropped, empty and "."
// components vanish, control bytes become "_". Whatever the name holds, the
// result never leads outside the folder.
EntryOutputPath RelativeOutputPath(std::string_view name);

// Makes the folder and every missing folder above it. False when one cannot be
// made, for example because a file stands in its place.
bool ForceDirectory(const std::filesystem::path& folder);

}  // namespace kelvaro
