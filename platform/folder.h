#pragma once

#include <filesystem>
#include <string>

#include "platform/file.h"

namespace kelvaro::platform {

// A folder held open by its descriptor. Everything made beneath it is reached
// one level at a time without following a symbolic link, so that a link
// planted inside the folder can never lead a write somewhere else.
class Folder {
public:
    Folder() = default;
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder();

    // Opens an existing folder; the path itself may pass through links (it is
    // the user's own choice). Throws FileError when it cannot.
    static Folder Open(const std::filesystem::path& path);

    // Opens the child folder `name`, creating it when missing. Throws
    // FileError (ELOOP, ENOTDIR...) when a link or a file stands there.
    Folder MakeChild(const std::string& name) const;
    // Opens the folder at the relative path, making every missing level.
    Folder MakeBeneath(const std::filesystem::path& relative) const;
    // Creates the file `name` for writing. A file already there is replaced
    // (unlinked first, so a file elsewhere that shares it by a hard link is
    // left alone); a symbolic link or a folder there makes it throw FileError.
    File CreateFile(const std::string& name) const;

    const std::filesystem::path& Path() const noexcept { return path_; }

private:
    Folder(int fd, std::filesystem::path path) noexcept : fd_(fd), path_(std::move(path)) {}

    int fd_ = -1;
    std::filesystem::path path_;
};

}  // namespace kelvaro::platform
