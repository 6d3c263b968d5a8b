#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kelvaro::test {

// How the parts of a split set are made: Info-ZIP's split archive
// (name.z01, name.z02... and name.zip, `zip -s`) or 7-Zip's volumes
// (name.zip.001, name.zip.002..., `7z -v`), each part but the last 64 KiB.
enum class SetMaker { ZipSplit, SevenZipVolumes };

// The files the sets are made of: noise.bin (100000 incompressible bytes),
// ledger.txt (400000 bytes of text, some 50000 deflated) and small.bin
// (20000 incompressible bytes). Each set has three parts.
const std::vector<std::pair<std::string, std::string>>& SetContents();

// Makes the set of SetContents in folder, named set.*, and returns its parts
// in order. Throws std::runtime_error when the tool is missing or fails.
std::vector<std::filesystem::path> MakeSplitSet(const std::filesystem::path& folder,
                                                SetMaker maker);

}  // namespace kelvaro::test
