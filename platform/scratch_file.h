#pragma once

#include <filesystem>

#include "platform/file.h"

namespace kelvaro::platform {

// A file without a name in the temporary folder, for reading and writing,
// gone when its last descriptor closes; it reports shownAs as its path, so
// that messages about it name the file it stands in for. Throws FileError
// when none can be made.
File CreateScratchFile(const std::filesystem::path& shownAs);

}  // namespace kelvaro::platform
