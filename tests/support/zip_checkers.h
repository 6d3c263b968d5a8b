#pragma once

#include <filesystem>
#include <string>

namespace kelvaro::test {

// What other tools say of the ZIP archive at path: the failures of `unzip -t`,
// `7z t` and Python's zipfile testzip(), each with the tool's own output, or
// nothing when all three find it whole. With a password, the entries are
// tested with it by unzip and 7-Zip, and Python only reads the central
// directory (it cannot check every cipher). Throws std::runtime_error when a
// tool is missing.
std::string ZipCheckerFailures(const std::filesystem::path& path, const std::string& password = {});

// Only 7-Zip tests the archive (for methods unzip and Python do not know);
// the others read its directory.
std::string SevenZipOnlyFailures(const std::filesystem::path& path);

}  // namespace kelvaro::test
