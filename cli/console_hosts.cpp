#include "cli/console_hosts.h"

#include <iostream>

#include "cli/archive_summary.h"
#include "cli/terminal_text.h"

namespace kelvaro::cli {

ConsoleAnalysisHost::ConsoleAnalysisHost(ProgressLine& progress,
                                         const std::filesystem::path& archive, int archiveNumber,
                                         int archiveCount)
    : progress_(progress),
      archive_(EscapeControls(archive.native())),
      number_(archiveNumber),
      count_(archiveCount) {}

void ConsoleAnalysisHost::AppendRows(int, std::span<const EntryRow> rows) {
    progress_.Clear();
    for (const auto& row : rows) {
        const auto texts = row.Texts();
        for (std::size_t column = 0; column < texts.size(); ++column)
            std::cout << (column ? "\t" : "") << EscapeControls(texts[column]);
        std::cout << '\n';
    }
    std::cout.flush();
    rows_ += static_cast<int>(rows.size());
}

void ConsoleAnalysisHost::SetProgress(int percent) {
    progress_.Show("Analysing " + std::to_string(number_) + "/" + std::to_string(count_) + "  " +
                   std::to_string(percent) + "%");
}

void ConsoleAnalysisHost::Message(std::string_view text, std::string_view, NoticeIcon) {
    progress_.Clear();
    std::cerr << "tarnwick-cli: " << archive_ << ": " << EscapeControls(text) << '\n';
}

ConsoleSaveHost::ConsoleSaveHost(ProgressLine& progress, std::vector<ArchiveResult*> queue)
    : progress_(progress), queue_(std::move(queue)) {}

void ConsoleSaveHost::SetCurrentProgress(int percent) {
    current_ = percent;
    Redraw();
}

void ConsoleSaveHost::SetOverallProgress(int percent) {
    overall_ = percent;
    Redraw();
}

// The save shows each of its archives once, in the order it was given them.
void ConsoleSaveHost::ShowArchive(const std::filesystem::path& archive) {
    FinishArchive();
    if (started_ < queue_.size()) {
        saving_ = queue_[started_++];
        saving_->saved = true;
    }
    archiveName_ = EscapeControls(archive.filename().native());
    Redraw();
}

void ConsoleSaveHost::ShowDestinationFolder(const std::filesystem::path& folder) {
    if (saving_) saving_->folder = folder;
}

void ConsoleSaveHost::EntrySaved(std::size_t index, const CFileHeader& entry,
                                 const ExtractionOutcome& outcome) {
    if (saving_) saving_->entries.push_back({index, entry, outcome});
}

void ConsoleSaveHost::ArchiveNotSaved(const std::string& why) {
    if (saving_) saving_->saveError = why;
}

void ConsoleSaveHost::ArchiveNamesRead(const std::string& codePage) {
    if (saving_) saving_->nameCodePage = codePage;
}

void ConsoleSaveHost::ArchiveUnreadable(std::span<const ByteRange> ranges) {
    if (saving_) saving_->unreadable.assign(ranges.begin(), ranges.end());
}

void ConsoleSaveHost::SavingDone() {
    FinishArchive();
    done_ = true;
    progress_.Clear();
}

void ConsoleSaveHost::FinishArchive() {
    if (!saving_) return;
    progress_.Clear();
    WriteSaveSummary(std::cerr, *saving_);
    saving_ = nullptr;
}

void ConsoleSaveHost::Redraw() {
    progress_.Show("Saving " + std::to_string(number_) + "/" + std::to_string(count_) + " " +
                   archiveName_ + "  " + std::to_string(current_) + "%  overall " +
                   std::to_string(overall_) + "%");
}

}  // namespace kelvaro::cli
