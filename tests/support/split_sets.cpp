/*
 * Writes a fixed group of files to disk, has zip or 7-Zip pack them into a split set, and collects
 * the parts that appear.
 */
#include "tests/support/split_sets.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "tests/support/seven_zip.h"
#include "tests/support/zip_writer.h"

namespace kelvaro::test {

namespace fs = std::filesystem;

const std::vector<std::pair<std::string, std::string>>& SetContents() {
    // Built on the first call and kept, so the returned reference stays valid and each set packs
    // identical content.
    static const std::vector<std::pair<std::string, std::string>> contents = [] {
        std::string text;
        for (int i = 0; text.size() < 400000; ++i) {
            text += "line " + std::to_string(i * 7919 % 100003) + " of the ledger\n";
        }
        return std::vector<std::pair<std::string, std::string>>{
            {"noise.bin", RandomBytes(100000, 7)},
            {"ledger.txt", text},
            {"small.bin", RandomBytes(20000, 11)}};
    }();
    return contents;
}

std::vector<fs::path> MakeSplitSet(const fs::path& folder, SetMaker maker) {
    const fs::path sources = folder / "in";
    fs::create_directories(sources);
    std::string names;
    for (const auto& [name, content] : SetContents()) {
        std::ofstream(sources / name, std::ios::binary) << content;
        names += " '" + name + "'";
    }
    const std::string archive = (folder / "set.zip").string();
    const std::string command =
        "cd '" + sources.string() + "' && " +
        (maker == SetMaker::ZipSplit
             ? "zip -q -s 64k '" + archive + "'"
             : "'" + SevenZipProgram() + "' a -tzip -bd -y -v64k '" + archive + "'") +
        names + " > /dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
    // Must come before the listing below, which takes everything in the folder as a part. For the
    // same reason the folder must hold nothing else when the call begins.
    fs::remove_all(sources);
    std::vector<fs::path> parts;
    for (const auto& item : fs::directory_iterator(folder)) parts.push_back(item.path());
    // set.z01 < set.z02 < set.zip, and set.zip.001 < set.zip.002: the order
    // of the names is the order of the parts.
    std::sort(parts.begin(), parts.end());
    return parts;
}

}  // namespace kelvaro::test
