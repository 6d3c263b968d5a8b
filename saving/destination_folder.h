#pragma once

#include <ctime>
#include <filesystem>

namespace kelvaro {

// The folder into which one archive is saved: the chosen destination, then
// "QX_Recovered_Zip", two spaces, the local date as d-m-y, two spaces and the
// time as h-m-s, all without leading zeros ("/out/QX_Recovered_Zip  5-3-2012  9-7-3").
// The archive's own name is not part of it. A destination that already ends
// with a separator (the root "/") gets no second one.
std::filesystem::path DestinationFolderName(const std::filesystem::path& destination,
                                            const std::tm& localTime);

// Creates a new folder for one archive and returns its path: the folder named
// above or, when that name is taken already (by anything, even a dangling
// link), the first of that name followed by " (2)", " (3)", ... that is free
// (MakeNewFolder).
// Each name is made with one mkdir that fails when the name exists, so an
// existing folder is never reused: archives saved within the same second get
// folders of their own, and a folder planted in a shared destination is never
// written into. Throws platform::FileError, with the system's reason, when a
// folder cannot be made for any other reason (no space or inode left, no
// destination): the archive then has no folder, and no other's is lent to it.
std::filesystem::path MakeDestinationFolder(const std::filesystem::path& destination,
                                            const std::tm& localTime);

// Creates a new folder for the archive in the destination, named after the
// archive without its extension ("out/report" for report.zip), as above.
std::filesystem::path MakeNamedFolder(const std::filesystem::path& destination,
                                      const std::filesystem::path& archive);

// Creates the folder at path or, when that name is taken, the first free one
// of that name followed by " (2)", " (3)", ...; see MakeDestinationFolder.
std::filesystem::path MakeNewFolder(const std::filesystem::path& path);

}  // namespace kelvaro
