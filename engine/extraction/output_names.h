#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace kelvaro {

// The files written for the entries of one open archive, each with the index
// of the entry it was written for, so that a later entry replaces an earlier
// file only when the two have the same name in the archive: different names
// that come out as one path both keep their files. Paths are kept as 64-bit
// hashes, so that an archive of a million entries holds no copy of every
// path; two paths of one hash would be taken for one only if their entries
// also had the same name in the archive. Safe to share between the threads
// that write the archive's entries at once.
class OutputNames {
  public:
    // The entry the file at path was written for, if one was.
    std::optional<std::size_t> WrittenAt(const std::filesystem::path& path) const;
    // Records that the file at path now holds entry index.
    void Record(const std::filesystem::path& path, std::size_t index);

  private:
    static std::uint64_t Key(const std::filesystem::path& path);

    mutable std::mutex mutex_;
    std::unordered_map<std::uint64_t, std::size_t> written_;
};

}  // namespace kelvaro
