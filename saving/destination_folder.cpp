#include "saving/destination_folder.h"

#include <string>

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

}  // namespace kelvaro
