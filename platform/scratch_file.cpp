#include "platform/scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace kelvaro::platform {

File CreateScratchFile(const std::filesystem::path& shownAs) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // File systems without unnamed files: a named one, removed at once.
        std::string name = (folder / "kelvaro-XXXXXX").string();
        fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) throw FileError("create", folder, errno);
        unlink(name.c_str());
    }
    return File::Adopt(fd, shownAs);
}

}  // namespace kelvaro::platform
