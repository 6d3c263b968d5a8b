#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/zip_archive.h"

namespace kelvaro::test {

// Opens the archive in the given mode and returns copies of all its entries.
std::vector<CFileHeader> ReadEntries(const std::filesystem::path& archive, RepairMode mode,
                                     const std::string& codePage = {});
std::vector<std::string> EntryNames(const std::filesystem::path& archive, RepairMode mode);

}  // namespace kelvaro::test
