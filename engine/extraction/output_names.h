#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kelvaro {

// The files written for the entries of one open archive, each with the name
// in the archive it was written for, so that a later entry replaces an
// earlier file only when the two names are the same: different names that
// come out as one output path both keep their files. Safe to share between
// the threads that write the archive's entries at once.
class OutputNames {
  public:
    // Whether the file at path was written for an entry named entryName.
    bool WrittenFor(const std::filesystem::path& path, const std::string& entryName) const;
    // Records that the file at path now holds the entry entryName.
    void Record(const std::filesystem::path& path, const std::string& entryName);

  private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::string> names_;  // by output path
};

}  // namespace kelvaro
