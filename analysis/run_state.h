#pragma once

#include <filesystem>
#include <vector>

// The archives of the current repair run. Written only while no worker runs
// (by the main window's Repair, the preview's Back, the command line), read by
// the preview and the workers; so no lock.
namespace kelvaro {

class ArchiveList {
  public:
    void Clear() { paths_.clear(); }
    void Append(std::filesystem::path path) { paths_.push_back(std::move(path)); }
    // The archive at 0-based position k; the empty path when k is out of range.
    std::filesystem::path At(long long k) const;
    const std::vector<std::filesystem::path>& Paths() const { return paths_; }

  private:
    std::vector<std::filesystem::path> paths_;
};

ArchiveList& SourceFileList();

// The number of archives of the run, as counted when it started.
int TotalFileCount() noexcept;
void SetTotalFileCount(int count) noexcept;

// Whether the run saves without showing the archives first; false at start.
bool SkipPreview() noexcept;
void SetSkipPreview(bool skip) noexcept;

}  // namespace kelvaro
