#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/analysis_host.h"
#include "cli/archive_result.h"
#include "cli/cli_options.h"
#include "cli/entry_selection.h"
#include "cli/progress_line.h"
#include "saving/save_host.h"

namespace kelvaro::cli {

// The analysis as the terminal shows it: the rows that the selection picks
// on standard output, one tab-separated line each (name with "/"
// separators, sizes, ratio, time, CRC-32 in hex) or the names alone;
// messages on standard error, after the archive's path; the bar on the
// progress line. Names and paths are escaped.
class ConsoleAnalysisHost : public AnalysisHost {
  public:
    // result: the archive's, which gets the diagnosis of what the open saw.
    ConsoleAnalysisHost(ProgressLine& progress, ArchiveResult& result, int archiveNumber,
                        int archiveCount, EntrySelection& selection, bool namesOnly);

    int CurrentArchiveNumber() override { return number_; }
    int RowCount() override { return rows_; }
    void ClearRows() override { rows_ = 0; }
    void AppendRows(int firstIndex, const ListedEntries& rows) override;
    void ShowListedCount(int) override {}
    int Progress() override { return 0; }
    void SetProgress(int percent) override;
    void Message(std::string_view text, std::string_view caption, NoticeIcon icon) override;
    void ArchiveOpened(const ArchiveStructure& structure) override;
    void Finished() override { progress_.Clear(); }

  private:
    ProgressLine& progress_;
    ArchiveResult& result_;
    std::string archive_;  // escaped
    int number_;
    int count_;
    EntrySelection& selection_;
    bool namesOnly_;
    int rows_ = 0;
};

// The save (or the test) as the terminal shows it: what it does ("Scanning",
// then "Saving" or "Testing"), archive number, name and both bars on the
// progress line, never going back; with Verbose, each entry as it ends. It
// records the folder and the entries of each archive in that archive's
// result, and when an archive is done, writes its summary to standard error
// (with Quiet, only when the archive did not end well).
class ConsoleSaveHost : public SaveHost {
  public:
    // queue: the results of the archives the save is given, in its order.
    // doing: "Saving" or "Testing", what the progress line says once an
    // archive is open; "Scanning" before.
    ConsoleSaveHost(ProgressLine& progress, std::vector<ArchiveResult*> queue, Verbosity verbosity,
                    EntrySelection& selection, std::string doing);

    void SetCurrentProgress(int percent) override;
    void SetOverallProgress(int percent) override;
    void ShowArchive(const std::filesystem::path& archive) override;
    void ShowArchiveNumber(int number) override { number_ = number; }
    void ShowArchiveCount(int count) override { count_ = count; }
    void ShowDestinationFolder(const std::filesystem::path& folder) override;
    void ArchiveOpened(const ArchiveStructure& structure) override;
    void EntrySaved(std::size_t index, const CFileHeader& entry,
                    const ExtractionOutcome& outcome) override;
    void ArchiveNotSaved(const std::string& why) override;
    void RepairedArchiveWritten(const std::filesystem::path& path) override;
    void ArchiveNamesRead(const std::string& codePage) override;
    void ArchiveUnreadable(std::span<const ByteRange> ranges) override;
    void SavingDone() override;

    bool Done() const { return done_; }
    // The archive being saved when the save ended early; null after SavingDone.
    ArchiveResult* Unfinished() const { return saving_; }

  private:
    void FinishArchive();
    void Redraw();

    ProgressLine& progress_;
    std::vector<ArchiveResult*> queue_;
    Verbosity verbosity_;
    EntrySelection& selection_;
    std::size_t started_ = 0;
    ArchiveResult* saving_ = nullptr;
    std::string archiveName_;  // escaped file name, for the progress line
    std::string doing_;
    bool opened_ = false;  // the archive being saved is open: its scan is over
    int number_ = 0;
    int count_ = 0;
    // The bars as shown: never back, within an archive for the current one,
    // within the run for the overall one.
    int current_ = 0;
    int overall_ = 0;
    bool done_ = false;
};

}  // namespace kelvaro::cli
