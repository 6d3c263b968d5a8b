#include "saving/destination_folder.h"

#include <cstdint>
#include <string>
#include <system_error>

namespace kelvaro {

std::filesystem::path DestinationFolderName(const std::filesystem::path& destination,
                                            const std::tm& localTime) {
    std::string name = destination.native();
    if (name.empty() || name.back() != '/') name += '/';
    name += "QX_Recovered_Zip  " + std::to_string(localTime.tm_mday) + "-" +
            std::to_string(localTime.tm_mon + 1) + "-" + std::to_string(localTime.tm_year + 1900) +
            "  " + std::to_string(localTime.tm_hour) + "-" + std::to_string(localTime.tm_min) +
            "-" + std::to_string(localTime.tm_sec);
    return name;
}

std::filesystem::path MakeDestinationFolder(const std::filesystem::path& destination,
                                            const std::tm& localTime) {
    const std::filesystem::path first = DestinationFolderName(destination, localTime);
    std::filesystem::path candidate = first;
    for (std::uint64_t number = 2;; ++number) {
        std::error_code error;
        // True only when this call made the folder; false without an error
        // when a folder stood there, EEXIST when anything else does.
        if (std::filesystem::create_directory(candidate, error)) return candidate;
        if (error && error != std::errc::file_exists) return first;
        candidate = first.native() + " (" + std::to_string(number) + ")";
    }
}

}  // namespace kelvaro
