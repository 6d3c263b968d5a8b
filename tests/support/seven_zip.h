#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvaro::test {

// The 7-Zip program on the path: 7zz (Debian's 7zip package) or 7z. Throws
// std::runtime_error when there is none, so a test that needs it fails.
std::string SevenZipProgram();

// A ZIP archive made by 7-Zip from files (name, content), every entry
// compressed with method, 7-Zip's name for it ("Deflate64", "BZip2", "LZMA",
// "XZ", "Deflate", "Copy"); switches are added to the command line (e.g.
// "-mx=9"). Throws std::runtime_error when 7-Zip is missing or fails.
std::string SevenZipArchive(const std::vector<std::pair<std::string, std::string>>& files,
                            std::string_view method, std::string_view switches = {});

}  // namespace kelvaro::test
