/*
 * Records and checks the worker's calls as they arrive; the mutex guards the event list alone, so
 * other threads may call only EventCount during a run.
 */
#include "tests/analysis/scripted_analysis_host.h"

#include <gtest/gtest.h>

namespace kelvaro::test {

void ScriptedAnalysisHost::AppendRows(int firstIndex, const ListedEntries& batch) {
    Record("rows");
    EXPECT_EQ(firstIndex, static_cast<int>(rows.size())) << "rows arrive in order";
    for (std::size_t index = 0; index < batch.Size(); ++index) rows.push_back(batch.Row(index));
}

void ScriptedAnalysisHost::SetProgress(int percent) {
    Record("bar " + std::to_string(percent));
    EXPECT_NE(percent, bar) << "only changes reach the host";
    bar = percent;
    barPositions.push_back(percent);
    // Called last and without the lock, so a hook sees the new bar and may block while another
    // thread counts events.
    if (onProgress) onProgress(percent);
}

std::size_t ScriptedAnalysisHost::EventCount() {
    std::lock_guard lock(mutex_);
    return events_.size();
}

void ScriptedAnalysisHost::Record(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
}

}  // namespace kelvaro::test
