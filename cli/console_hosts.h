#pragma once

#include <filesystem>
#include <string>

#include "analysis/analysis_host.h"
#include "cli/progress_line.h"
#include "saving/save_host.h"

namespace kelvaro::cli {

// The analysis as the terminal shows it: rows on standard output, one
// tab-separated line each; messages on standard error; the bar on the progress line.
class ConsoleAnalysisHost : public AnalysisHost {
  public:
    ConsoleAnalysisHost(ProgressLine& progress, int archiveNumber, int archiveCount);

    int CurrentArchiveNumber() override { return number_; }
    int RowCount() override { return rows_; }
    void ClearRows() override { rows_ = 0; }
    void AppendRows(int firstIndex, std::span<const EntryRow> rows) override;
    void ShowListedCount(int) override {}
    int Progress() override { return 0; }
    void SetProgress(int percent) override;
    void Message(std::string_view text, std::string_view caption, NoticeIcon icon) override;
    void Finished() override { progress_.Clear(); }

  private:
    ProgressLine& progress_;
    int number_;
    int count_;
    int rows_ = 0;
};

// The save as the terminal shows it: archive number, name and both bars on the progress line.
class ConsoleSaveHost : public SaveHost {
  public:
    explicit ConsoleSaveHost(ProgressLine& progress) : progress_(progress) {}

    void SetCurrentProgress(int percent) override;
    void SetOverallProgress(int percent) override;
    void ShowArchive(const std::filesystem::path& archive) override;
    void ShowArchiveNumber(int number) override { number_ = number; }
    void ShowArchiveCount(int count) override { count_ = count; }
    void ShowDestinationFolder(const std::filesystem::path&) override {}
    void SavingDone() override;

    bool Done() const { return done_; }
    const std::filesystem::path& Archive() const { return archive_; }

  private:
    void Redraw();

    ProgressLine& progress_;
    std::filesystem::path archive_;
    int number_ = 0;
    int count_ = 0;
    int current_ = 0;
    int overall_ = 0;
    bool done_ = false;
};

}  // namespace kelvaro::cli
