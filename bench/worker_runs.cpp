/*
 * Runs the analysis and save workers without a window and times them. Every run first resets the
 * shared repair mode and source list through StartRun, then gives the worker a new host, control
 * and archive object, so runs must follow one another and not overlap. Saves go to a scratch
 * folder that lasts as long as the run. The stop measurement puts the worker on a second thread,
 * so that the calling thread can ask it to stop and time the wait.
 */
#include "bench/worker_runs.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "analysis/analysis_worker.h"
#include "analysis/run_state.h"
#include "bench/scratch_folder.h"
#include "bench/stopwatch.h"
#include "saving/save_worker.h"

namespace kelvaro::bench {
namespace {

// Keeps what the worker reports, so that the row and message counts can be read once Run returns.
class HeadlessAnalysisHost final : public AnalysisHost {
  public:
    int CurrentArchiveNumber() override { return 1; }
    int RowCount() override { return static_cast<int>(rows.Size()); }
    void ClearRows() override { rows.Clear(); }
    void AppendRows(int first, const ListedEntries& batch) override {
        // The worker names the position of the batch, so rows go in there and not simply at the
        // end.
        rows.Insert(static_cast<std::size_t>(first), batch);
    }
    void ShowListedCount(int) override {}
    int Progress() override { return bar; }
    void SetProgress(int percent) override { bar = percent; }
    void Message(std::string_view, std::string_view, NoticeIcon) override { ++messages; }
    void Finished() override {}

    ListedEntries rows;  // as the preview keeps them
    int bar = 0;
    int messages = 0;
};

// Ignores every notice, so the time measured has no display work in it.
class HeadlessSaveHost final : public SaveHost {
  public:
    void SetCurrentProgress(int) override {}
    void SetOverallProgress(int) override {}
    void ShowArchive(const std::filesystem::path&) override {}
    void ShowArchiveNumber(int) override {}
    void ShowArchiveCount(int) override {}
    void ShowDestinationFolder(const std::filesystem::path&) override {}
    void SavingDone() override {}
};

void StartRun(const std::filesystem::path& archive, RepairMode mode) {
    SetRepairMode(mode);
    ClearDescriptorSeen();
    // The list outlives a run: without clearing, the archive of the previous run would be
    // processed again, and the total of 1 would be wrong.
    SourceFileList().Clear();
    SourceFileList().Append(archive);
    SetTotalFileCount(1);
}

}  // namespace

void UseBenchInstallation(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "install");
    // The stream is a temporary that closes at the end of this statement, so the settings are
    // written out before the environment variable points to them.
    std::ofstream(folder / "MORVE.conf")
        << "[General]\nFilePath=" << (folder / "install").string() << "\n";
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
}

WorkerRun TimeAnalysis(const std::filesystem::path& archive, RepairMode mode) {
    StartRun(archive, mode);
    HeadlessAnalysisHost host;
    WorkerControl control;
    CZipArchive facade;
    // Started after the set-up above, so only the worker's construction, run and destruction are
    // timed.
    const Stopwatch watch;
    AnalysisWorker(host, control, facade).Run();
    return {watch.Seconds(), 0, host.rows.Size(), host.messages};
}

WorkerRun TimeSave(const std::filesystem::path& archive, RepairMode mode,
                   const std::filesystem::path& scratchParent, bool repairedArchive) {
    StartRun(archive, mode);
    // Declared before the host, control and archive object, so it is destroyed after them. The
    // removal also comes after the return value is computed and stays out of both times.
    const ScratchFolder scratch(scratchParent);
    HeadlessSaveHost host;
    SaveControl control;
    CZipArchive facade;
    SaveRequest request = SaveRequest::ForAllArchives(scratch.Path());
    if (repairedArchive) request.folders = ArchiveFolders::RepairedArchive;
    const Stopwatch watch;
    const CpuStopwatch cpu;
    SaveWorker(host, control, std::move(request), facade).Run();
    return {watch.Seconds(), cpu.Seconds(), 0, 0};
}

double LongestStopWait(const std::filesystem::path& archive, RepairMode mode,
                       const std::filesystem::path& scratchParent, double saveSeconds) {
    constexpr int kMoments = 5;
    double longest = 0;
    for (int moment = 1; moment <= kMoments; ++moment) {
        StartRun(archive, mode);
        const ScratchFolder scratch(scratchParent);
        HeadlessSaveHost host;
        SaveControl control;
        CZipArchive facade;
        std::thread worker([&] {
            SaveWorker(host, control, SaveRequest::ForAllArchives(scratch.Path()), facade).Run();
        });
        // The divisor is one more than the number of moments, which keeps the stops away from both
        // ends: a save of 6 s is stopped after 1, 2, 3, 4 and 5 s.
        std::this_thread::sleep_for(
            std::chrono::duration<double>(saveSeconds * moment / (kMoments + 1)));
        const Stopwatch watch;
        control.RequestStop();
        // The thread holds references to this pass's locals, so it must be joined before they go
        // out of scope.
        worker.join();
        longest = std::max(longest, watch.Seconds());
    }
    return longest;
}

}  // namespace kelvaro::bench
