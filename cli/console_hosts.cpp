#include "cli/console_hosts.h"

#include <iostream>

namespace kelvaro::cli {

ConsoleAnalysisHost::ConsoleAnalysisHost(ProgressLine& progress, int archiveNumber,
                                         int archiveCount)
    : progress_(progress), number_(archiveNumber), count_(archiveCount) {}

void ConsoleAnalysisHost::AppendRows(int, std::span<const EntryRow> rows) {
    progress_.Clear();
    for (const auto& row : rows) {
        const auto texts = row.Texts();
        for (std::size_t column = 0; column < texts.size(); ++column)
            std::cout << (column ? "\t" : "") << texts[column];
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
    std::cerr << "tarnwick-cli: archive " << number_ << ": " << text << '\n';
}

void ConsoleSaveHost::SetCurrentProgress(int percent) {
    current_ = percent;
    Redraw();
}

void ConsoleSaveHost::SetOverallProgress(int percent) {
    overall_ = percent;
    Redraw();
}

void ConsoleSaveHost::ShowArchive(const std::filesystem::path& archive) {
    archive_ = archive;
    Redraw();
}

void ConsoleSaveHost::SavingDone() {
    done_ = true;
    progress_.Clear();
}

void ConsoleSaveHost::Redraw() {
    progress_.Show("Saving " + std::to_string(number_) + "/" + std::to_string(count_) + " " +
                   archive_.filename().native() + "  " + std::to_string(current_) + "%  overall " +
                   std::to_string(overall_) + "%");
}

}  // namespace kelvaro::cli
