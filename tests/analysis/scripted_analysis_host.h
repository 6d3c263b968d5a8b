#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "analysis/analysis_host.h"

namespace kelvaro::test {

// Records what the analysis worker shows, each call as one event; a test hooks
// onProgress to pause or stop the worker at a chosen moment.
class ScriptedAnalysisHost : public AnalysisHost {
  public:
    int archiveNumber = 1;
    std::vector<EntryRow> rows;  // made from the rows handed over as they arrive
    int listedCount = -1;
    int bar = 0;
    std::vector<int> barPositions;
    std::vector<std::string> messages;  // "caption|text"
    bool finished = false;
    std::function<void(int)> onProgress;

    int CurrentArchiveNumber() override { return archiveNumber; }
    int RowCount() override { return static_cast<int>(rows.size()); }
    void ClearRows() override {
        Record("clear");
        rows.clear();
    }
    void AppendRows(int firstIndex, const ListedEntries& batch) override;
    void ShowListedCount(int count) override {
        Record("count " + std::to_string(count));
        listedCount = count;
    }
    int Progress() override { return bar; }
    void SetProgress(int percent) override;
    void Message(std::string_view text, std::string_view caption, NoticeIcon) override {
        Record("message");
        messages.push_back(std::string(caption) + "|" + std::string(text));
    }
    void Finished() override {
        Record("finished");
        finished = true;
    }

    std::size_t EventCount();

  private:
    void Record(std::string event);
    std::mutex mutex_;
    std::vector<std::string> events_;
};

}  // namespace kelvaro::test
