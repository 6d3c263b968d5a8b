/*
 * Finds the 7-Zip program by walking PATH and runs it through the shell on files written to a
 * temporary folder, returning the archive's bytes.
 */
#include "tests/support/seven_zip.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace kelvaro::test {

std::string SevenZipProgram() {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::filesystem::path folder(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        // An earlier folder wins over a later one, and 7zz wins over 7z only within the same
        // folder.
        for (const char* name : {"7zz", "7z"}) {
            // With an error code, a folder that cannot be examined counts as not having the
            // program instead of throwing.
            std::error_code ignored;
            if (std::filesystem::is_regular_file(folder / name, ignored))
                return (folder / name).string();
        }
    }
    throw std::runtime_error("7-Zip (7zz or 7z) is not installed: run scripts/install-deps.sh");
}

std::string SevenZipArchive(const std::vector<std::pair<std::string, std::string>>& files,
                            std::string_view method, std::string_view switches) {
    const std::string program = SevenZipProgram();
    TempDir dir;
    const std::filesystem::path sources = dir / "in";
    std::filesystem::create_directories(sources);
    std::string names;
    for (const auto& [name, content] : files) {
        dir.Write("in/" + name, content);
        // The quotes keep spaces in a name together; a name must not contain a single quote
        // itself, as that would end the quoting.
        names += " '" + name + "'";
    }
    const std::filesystem::path archive = dir / "out.zip";
    // Running inside the sources folder keeps its path out of the entry names, and the archive
    // lies outside that folder.
    const std::string command = "cd '" + sources.string() + "' && '" + program +
                                "' a -tzip -bd -y -mm=" + std::string(method) + " " +
                                std::string(switches) + " '" + archive.string() + "'" + names +
                                " > /dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("7-Zip failed: " + command);
    return ReadFile(archive);
}

}  // namespace kelvaro::test
