#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace kelvaro {

// The files written for the entries of one open archive, each with the entry
// it was written for, so that a later entry replaces an earlier file only when
// the two have the same name in the archive: different names that come out as
// one path both keep their files. Safe to share between the threads that write
// the archive's entries at once.
class OutputNames {
  public:
    // Enough to find an entry's name as the archive holds it, bytes and all:
    // two names that decode alike may still differ there.
    struct Written {
        std::string fileName;  // as decoded
        std::uint64_t localHeaderOffset = 0;
        std::uint16_t fileNameLength = 0;
    };

    // The entry the file at path was written for, if one was.
    std::optional<Written> WrittenAt(const std::filesystem::path& path) const;
    // Records that the file at path now holds that entry.
    void Record(const std::filesystem::path& path, Written entry);

  private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Written> written_;  // by output path
};

}  // namespace kelvaro
