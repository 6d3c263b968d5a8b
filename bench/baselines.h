#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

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

// `bsdtar -xf FILE -C FOLDER` into a fresh folder, which is removed after.
double TimeBsdtar(const std::filesystem::path& file, const std::filesystem::path& scratchParent);

// The 7-Zip program on the path: 7zz (Debian's 7zip package) or 7z; empty
// when there is none.
std::string SevenZipProgram();

// `7z x -y FILE -oFOLDER` into a fresh folder, which is removed after, with
// 7-Zip's own choice of threads (threads 0) or the number given.
double TimeSevenZip(const std::string& program, const std::filesystem::path& file,
                    const std::filesystem::path& scratchParent, int threads);

// A shell word that stands for the path whatever it holds.
std::string ShellQuoted(const std::filesystem::path& path);
// Runs a shell command; raises when it fails.
void RunCommand(const std::string& command);

}  // namespace kelvaro::bench
