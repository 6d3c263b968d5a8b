#pragma once

#include <cstdint>
#include <filesystem>

namespace kelvaro::bench {

// What the engine is measured against: reading the file, searching it for the
// local header signature the plainest way, and a standard extractor.

// `cat FILE >/dev/null`, process start included.
double TimeCat(const std::filesystem::path& file);

// Reads the file in 128 KiB blocks (cat's size) and finds every PK\3\4 with
// memchr on the first byte. Returns the seconds; hits receives the count.
double TimeMemchrSearch(const std::filesystem::path& file, std::uint64_t& hits);

// `unzip -o -qq FILE -d FOLDER` into a fresh folder, which is removed after.
double TimeUnzip(const std::filesystem::path& file, const std::filesystem::path& scratchParent);

}  // namespace kelvaro::bench
