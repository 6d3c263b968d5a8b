#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>

namespace kelvaro::platform {

// Whether anything (file, folder, other) stands at the path.
bool Exists(const std::filesystem::path& path) noexcept;
bool IsDirectory(const std::filesystem::path& path) noexcept;
// Creates one folder level; false when it cannot (a parent is missing, a file is in the way).
bool MakeDirectory(const std::filesystem::path& path) noexcept;
// Sets the last modification time and stamps the last access with now.
bool SetModificationTime(const std::filesystem::path& path, std::time_t modified) noexcept;
bool RemoveFile(const std::filesystem::path& path) noexcept;
// How many descriptors the process may hold open at once (its soft limit).
std::uint64_t OpenFileLimit() noexcept;

}  // namespace kelvaro::platform
