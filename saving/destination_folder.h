#pragma once

#include <ctime>
#include <filesystem>

namespace kelvaro {

// The folder into which one archive is saved: the chosen destination, then
// "QX_Recovered_Zip", two spaces, the local date as d-m-y, two spaces and the
// time as h-m-s, all without leading zeros ("/out/QX_Recovered_Zip  5-3-2012  9-7-3").
// The archive's own name is not part of it, so archives saved within the same
// second share a folder. A destination that already ends with a separator (the
// root "/") gets no second one.
std::filesystem::path DestinationFolderName(const std::filesystem::path& destination,
                                            const std::tm& localTime);

}  // namespace kelvaro
