#pragma once

#include <filesystem>
#include <optional>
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

    // Opens the child folder `name`, creating it when missing, and tells
    // whether it made it (made) or found it. Throws FileError (ELOOP,
    // ENOTDIR...) when a link or a file stands there.
    Folder MakeChild(const std::string& name, bool& made) const;
    // Creates a new file for writing: `name` or, when anything stands there
    // (even a dangling link), the first free NumberedName of it, and sets name
    // to the name used. Nothing that was there is opened or replaced. Throws
    // FileError when no file can be made.
    File CreateNewFile(std::string& name) const;
    // Whether anything (a file, a folder, a link, even a dangling one) stands
    // at `name` in this folder.
    bool Holds(const std::string& name) const noexcept;
    // Gives the entry `from` of this folder the name `to`, in this folder. With
    // replace, a file or link at `to` is replaced (the link itself, never what
    // it points to); without it, anything there makes it return false. Throws
    // FileError for any other failure (a folder at `to` gives EISDIR).
    bool Rename(const std::string& from, const std::string& to, bool replace) const;

    // The bytes of the regular file `name` (never read through a link), when
    // it holds at most limit of them.
    std::optional<std::string> ReadSmallFile(const std::string& name, std::size_t limit) const;
    // Puts a symbolic link to target in the place of `name`, in one step.
    // Throws FileError when it cannot; `name` is then as it was.
    void ReplaceWithLink(const std::string& name, const std::string& target) const;
    // Removes `name` when it is an empty regular file (never a link, a
    // folder or a file holding data); false when it is not one or stays.
    bool RemoveEmptyFile(const std::string& name) const;
    // Removes the file `name` (a link itself, never what it points to);
    // false when it stays.
    bool RemoveFile(const std::string& name) const noexcept;

    const std::filesystem::path& Path() const noexcept { return path_; }

private:
    Folder(int fd, std::filesystem::path path) noexcept : fd_(fd), path_(std::move(path)) {}
    // path_ / name, made from their texts: each file a save makes is named
    // by one, and operator/ would copy the folder's components for each.
    std::filesystem::path PathOf(const std::string& name) const;

    int fd_ = -1;
    std::filesystem::path path_;
};

}  // namespace kelvaro::platform
