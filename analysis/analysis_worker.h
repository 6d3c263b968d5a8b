#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_host.h"
#include "analysis/scan_percent.h"
#include "analysis/worker_control.h"
#include "engine/extraction/zip_archive.h"

namespace kelvaro {

// Analyses the archive that the preview shows into preview rows: logs its number
// and path, checks that it is a regular file that can be read and holds a local
// file header signature somewhere (telling the user when it holds none; a read
// error leaves that to the open, which passes over what it cannot read),
// opens it on the analysis facade (its entries found under the run's repair
// mode) and lists every entry that passes the name filter. Runs on a thread of
// its own; reaches the interface only through its host and honours the
// control's pause, hold and stop at the signature scan's check points (as the
// user sees them, at every scan position: ScanForSignature), every open
// progress report and every entry. Whatever it opened is closed when Run returns.
class AnalysisWorker {
  public:
    AnalysisWorker(AnalysisHost& host, WorkerControl& control, CZipArchive& archive);

    // The whole analysis. Returns 1 when it ran to its end (host.Finished() has
    // been called), 0 when a stop request ended it.
    int Run();

    // The open progress listener: moves the bar with the bytes scanned, never
    // back, creeping one point forward every 2,000 reports that lie behind it;
    // below 100. Raises the worker's stop signal on a stop request.
    int ReportAnalysisProgress(std::uint64_t done, std::uint64_t total);

  private:
    enum class Outcome { Finished, FinishedWithProgress, Stopped };

    Outcome Analyse(const std::filesystem::path& path);
    Outcome ListEntries(const std::filesystem::path& path, std::uint64_t signatureOffset);
    // Which entries of the table are listed, and whether the save may number
    // any; nothing when stopped.
    std::optional<bool> SurveyNames(const std::vector<CFileHeader>& table,
                                    std::vector<std::uint32_t>& listed);
    // Hands the listed entries over as rows, numbered as the save will name
    // them; false when stopped.
    bool ListRows(const ListedEntries::Table& table, const std::vector<std::uint32_t>& listed,
                  bool mayNumber);
    // The open reports every 100 bytes: what each report costs when nothing
    // changes stays inline.
    bool CheckPoint() { return !control_.Blocked() || WaitAtCheckPoint(); }
    // Hands over the rows batched so far, then waits at the check point.
    bool WaitAtCheckPoint();
    void SetBar(int percent) {
        if (percent != bar_) ShowBar(percent);
    }
    void ShowBar(int percent);
    void FlushRows();

    AnalysisHost& host_;
    WorkerControl& control_;
    CZipArchive& archive_;
    ScanPercent scanPercent_;
    int bar_ = 0;
    int listed_ = 0;
    int rowsShown_ = 0;
    ListedEntries pendingRows_;
};

// What the user is told when the archive cannot be opened for reading, from
// the system's error number.
std::string OpenFailureText(int errorNumber);

// Whether the preview lists an entry: its name is not empty and the file name
// (after the last "\" or "/": the name as the archive stores it or as the
// engine hands it out) has its last upper-case "P" no earlier than its last
// upper-case "K" (both absent counts as listed).
bool IsListed(std::string_view entryName);

}  // namespace kelvaro
