#pragma once

#include <cstdint>
#include <filesystem>

#include "engine/zip_archive.h"
#include "saving/save_host.h"
#include "saving/save_request.h"

namespace kelvaro {

// Saves every entry of the requested archives into one new time-stamped folder
// each, finding the entries afresh on the save facade under the run's repair
// mode. Logs the Step 3 block and each folder, moves the dialog's bars and
// texts, and honours pause, hold and stop before each scan position, before
// the open, inside each open progress report and before each entry.
// Archives are opened read-only and their permissions are left alone.
class SaveWorker {
  public:
    SaveWorker(SaveHost& host, SaveControl& control, SaveRequest request, CZipArchive& archive);

    // Returns 1 after raising the saving-done flag; 0 when the save ended early
    // (a stop request, or an archive that no longer exists).
    int Run();

    // The open progress listener: moves the bars with the bytes scanned, never
    // back, creeping one point forward every 4,000 reports that lie behind it;
    // at most 98. Raises the worker's stop signal on a stop request.
    int ReportSaveProgress(std::uint64_t done, std::uint64_t total);

  private:
    enum class Outcome { Saved, TooSmall, Skipped, Stopped };

    Outcome SaveArchive(const std::filesystem::path& archivePath,
                        const std::filesystem::path& folder);
    Outcome ExtractAll(const std::filesystem::path& archivePath,
                       const std::filesystem::path& folder);
    void LogSkipped(const std::filesystem::path& archivePath);
    // Whether the overall bar follows the current one within an archive.
    bool OverallMirrorsCurrent() const;
    void SetCurrent(int percent);
    void SetOverall(int percent);

    SaveHost& host_;
    SaveControl& control_;
    SaveRequest request_;
    CZipArchive& archive_;
    int current_ = -1;  // the bars as last sent; -1 before the first
    int overall_ = -1;
};

}  // namespace kelvaro
