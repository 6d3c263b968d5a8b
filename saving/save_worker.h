#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/scan_percent.h"
#include "engine/extraction/zip_archive.h"
#include "saving/save_host.h"
#include "saving/save_request.h"

namespace kelvaro {

// Saves every entry the request selects of the requested archives into the
// folders it asks for (by default one new time-stamped folder each:
// MakeDestinationFolder), or only decodes and checks them when it asks for no
// folder, finding the entries afresh on the save facade under the run's
// repair mode. Logs the Step 3 block, each folder and, after
// an archive's entries, one line for each entry that was not recovered whole
// (those the open knew of but could not read among them) and one for each
// stretch of the archive that could not be read; moves the dialog's bars and texts, and honours pause, hold and stop at the
// signature scan's check points (as the user sees them, at every scan
// position: ScanForSignature), before the open, inside each open progress
// report, before each entry and between the output blocks of every entry, on
// both threads of RunAheadExtraction (an entry stopped midway keeps what was
// written and is told and logged as stopped). Archives are opened
// read-only and their permissions are left alone; one that is no regular file
// is skipped, and so is one whose folder cannot be made (logged, and told to
// the host with the system's message). When the destination has no room left
// for an entry, the entries after it are not tried: one line is logged and
// each is told as NotWritten.
class SaveWorker {
  public:
    // The clock that names the folders (seconds since the epoch).
    using Clock = std::function<std::time_t()>;

    SaveWorker(SaveHost& host, SaveControl& control, SaveRequest request, CZipArchive& archive,
               Clock clock = [] { return std::time(nullptr); });

    // Returns 1 after raising the saving-done flag; 0 when the save ended early
    // (a stop request, or an archive that no longer exists).
    int Run();

    // The open progress listener: moves the bars with the bytes scanned, never
    // back, creeping one point forward every 4,000 reports that lie behind it;
    // 100 and above show as 98. Raises the worker's stop signal on a stop request.
    int ReportSaveProgress(std::uint64_t done, std::uint64_t total);

    // The entries not recovered whole, by name, with what became of them as
    // the log tells it.
    using NotRecovered = std::vector<std::pair<std::string, std::string>>;

  private:
    enum class Outcome { Saved, TooSmall, Skipped, Stopped };

    // Makes the archive's own folder and saves into it; an archive that
    // cannot have one is logged, told to the host and passed over.
    Outcome SaveIntoNewFolder(const std::filesystem::path& archivePath);
    // Makes the archive's repaired archive and writes its entries into it;
    // one that cannot be made, or would hold no entry, is logged, told to the
    // host and not written.
    Outcome SaveIntoRepairedArchive(const std::filesystem::path& archivePath);
    // The folder the request names for the archive, made when it is new;
    // empty when nothing is written.
    std::filesystem::path MakeArchiveFolder(const std::filesystem::path& archivePath);
    // The indices of the entries of the open archive that the request selects.
    std::vector<std::size_t> SelectedEntries() const;
    bool Selects(const std::string& name) const {
        return !request_.selects || request_.selects(name);
    }
    Outcome SaveArchive(const std::filesystem::path& archivePath,
                        const std::filesystem::path& folder);
    Outcome ExtractAll(const std::filesystem::path& archivePath,
                       const std::filesystem::path& folder);
    // Writes the entries of the open archive, on a second thread too where
    // that pays (RunAheadExtraction); false when stopped.
    bool SaveEntries(const std::filesystem::path& folder, NotRecovered& notRecovered);
    // Writes the entries of the open archive into repaired_ and finishes it,
    // also when stopped (with the entries written so far); false when stopped.
    bool SaveRepairedEntries(NotRecovered& notRecovered);
    // Tells and logs what became of entry index, one of the selected entries.
    void ReportEntry(std::size_t index, const ExtractionOutcome& outcome,
                     const std::filesystem::path& folder, NotRecovered& notRecovered);
    void LogIfRenamed(const std::filesystem::path& folder, const std::string& entryName,
                      const std::filesystem::path& written);
    // Moves the bars once `done` of `count` entries are written, the open
    // having left them at base; only the last entry may reach 100.
    void ShowEntryProgress(std::size_t done, std::size_t count, int base, bool lastEntry);
    // Tells the entries left after a full destination as not written, with why.
    void ReportNotWritten(std::span<const std::size_t> entries, const std::string& why,
                          const std::filesystem::path& folder, NotRecovered& notRecovered);
    // Tells the entries the open knew of but could not read, after those written.
    void ReportUnrecovered(NotRecovered& notRecovered);
    void LogSkipped(const std::filesystem::path& archivePath);
    // Logs why the archive shown last is not saved and tells the host.
    void LogNotSaved(const std::string& why);
    // Whether the overall bar follows the current one within an archive.
    bool OverallMirrorsCurrent() const { return mirrorsCurrent_; }
    // The bars are set only when they change; the open reports every 100
    // bytes, so these stay inline.
    void SetCurrent(int percent) {
        if (percent != current_) ShowCurrent(percent);
    }
    void SetOverall(int percent) {
        if (percent != overall_) ShowOverall(percent);
    }
    void ShowCurrent(int percent);
    void ShowOverall(int percent);

    SaveHost& host_;
    SaveControl& control_;
    SaveRequest request_;
    CZipArchive& archive_;
    Clock clock_;
    // The repaired archive being written, during SaveIntoRepairedArchive.
    RepairedArchive* repaired_ = nullptr;
    // Why it could not be finished; empty when it was, or is not yet.
    std::string repairedError_;
    bool mirrorsCurrent_;
    ScanPercent scanPercent_;
    int current_ = -1;  // the bars as last sent; -1 before the first
    int overall_ = -1;
    // The entry being told (ReportEntry), kept from entry to entry so that
    // its name needs no new block for each.
    CFileHeader reported_;
    // The file the entry told last maps to (LogIfRenamed), kept likewise.
    std::string namedOutput_;
};

}  // namespace kelvaro
