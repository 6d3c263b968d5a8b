#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "engine/extraction/zip_archive.h"

namespace kelvaro::test {

// Where the targets write: a folder of this process under the system's
// temporary folder, so that two fuzzing jobs never share one.
const std::filesystem::path& FuzzScratchFolder();

// Writes the bytes as an archive, opens it in each repair mode (an open that
// fails leaves what it found, often nothing) and calls use with the open
// archive and an empty output folder, removed afterwards.
void ForEachOpening(std::span<const std::uint8_t> bytes,
                    const std::function<void(CZipArchive&, RepairMode,
                                             const std::filesystem::path&)>& use);

// Hands the bytes to one decoder as an entry's compressed data, in pieces
// whose size the choice picks (from one byte to the extraction's 16 KiB
// reads), with odd room for the output.
void DecodeAsMethod(std::span<const std::uint8_t> bytes, std::uint8_t choice,
                    std::uint16_t method, std::uint16_t flag);

}  // namespace kelvaro::test
