/*
 * Builds the folder names for saved archives and creates the folders. MakeDestinationFolder and
 * MakeNamedFolder differ only in the name they ask for; MakeNewFolder does the creating for both
 * and settles clashes.
 */
#include "saving/destination_folder.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/file.h"
#include "platform/filesystem.h"

namespace kelvaro {

std::filesystem::path DestinationFolderName(const std::filesystem::path& destination,
                                            const std::tm& localTime) {
    std::string name = destination.native();
    if (name.empty() || name.back() != '/') name += '/';
    // tm_mon counts from 0 and tm_year from 1900, so 2 and 112 come out as 3 and 2012.
    name += "QX_Recovered_Zip  " + std::to_string(localTime.tm_mday) + "-" +
            std::to_string(localTime.tm_mon + 1) + "-" + std::to_string(localTime.tm_year + 1900) +
            "  " + std::to_string(localTime.tm_hour) + "-" + std::to_string(localTime.tm_min) +
            "-" + std::to_string(localTime.tm_sec);
    return name;
}

std::filesystem::path MakeDestinationFolder(const std::filesystem::path& destination,
                                            const std::tm& localTime) {
    return MakeNewFolder(DestinationFolderName(destination, localTime));
}

std::filesystem::path MakeNamedFolder(const std::filesystem::path& destination,
                                      const std::filesystem::path& archive) {
    // Only the last extension goes: "data.tar.gz" gives "data.tar".
    return MakeNewFolder(destination / archive.stem());
}

std::filesystem::path MakeNewFolder(const std::filesystem::path& path) {
    std::filesystem::path candidate = path;
    for (std::uint64_t number = 2;; ++number) {
        if (platform::MakeDirectory(candidate)) return candidate;
        // errno must still be the one MakeDirectory left, so no other call may come between. Only
        // a taken name leads to another try; without this throw, a full disk would loop on.
        if (errno != EEXIST) throw platform::FileError("create folder", candidate, errno);
        // A folder has no extension: "report.v2" becomes "report.v2 (2)".
        candidate = path.native() + " (" + std::to_string(number) + ")";
    }
}

}  // namespace kelvaro
