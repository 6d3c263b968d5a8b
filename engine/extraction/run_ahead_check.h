#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/extraction/run_ahead_schedule.h"
#include "engine/extraction/zip_archive.h"

namespace kelvaro {

// Checks the entries of an open archive (CZipArchive::CheckEntry) on a
// second thread while the caller writes the repaired archive in their order:
// decoding is what an entry's copy costs, and the copy of a checked entry
// costs only its read and write. The second thread, on a copy of the archive
// (OpenCopyOf), checks the entries after the one being written: a large
// entry alone, at most kWindow past it, so that a stop wastes little and
// nothing is checked far ahead of a failing destination; small ones in
// batches, which reach up to RunAheadSchedule::kSmallBatch entries further,
// and the thread is woken for half a batch at least, so that a handover
// costs less than it saves. Entries begin in their order (RunAheadSchedule);
// one the second thread may not take (an encrypted entry, a method that
// needs much memory) is checked by the caller as it writes it. A caller
// that must wait for an entry checks a later one itself meanwhile. Before
// each entry of a batch past the window the run's check point is passed, so
// that pause and stop reach small entries, which have no blocks between
// which to stop. The archive must stay open, and be used by nobody else
// between the calls of Take, until this is destroyed.
class RunAheadCheck {
public:
    static constexpr std::size_t kWindow = 4;

    // entries: the indices of the entries to write, ascending; runAheadSize
    // as for RunAheadExtraction.
    RunAheadCheck(CZipArchive& archive, std::vector<std::size_t> entries, std::size_t bufferSize,
                  std::uint64_t runAheadSize);
    RunAheadCheck(const RunAheadCheck&) = delete;
    RunAheadCheck& operator=(const RunAheadCheck&) = delete;
    // Stops the second thread's check at its next block and waits for it.
    ~RunAheadCheck();

    // The check of the entry at position (in entries), to be written now:
    // waits for it when the second thread runs it. Nothing when no thread
    // checked it: the caller checks it as it writes it. Called for each
    // position in turn.
    std::optional<EntryCheck> Take(std::size_t position);

private:
    RunAheadSchedule::Entry Describe(std::size_t position) const;
    // The position a thread checks next, other than the one being written,
    // if the schedule lets one begin; passes archive's check point before
    // an entry of a batch (see RunAheadSchedule::MayBeginNext), and after a
    // stop none begins. Called with the lock held; may release it meanwhile.
    std::optional<std::size_t> BeginAhead(std::unique_lock<std::mutex>& lock,
                                          const CZipArchive& archive);
    // Wakes the idle second thread when it has enough to do: an entry
    // within the window, or room for half a batch past it. Called with the
    // lock held.
    void WakeAheadIfWorth();
    // Checks the entry at position with archive and keeps what it found.
    // Called with the lock held; releases it meanwhile.
    void Check(std::unique_lock<std::mutex>& lock, CZipArchive& archive, std::size_t position);
    void RunAhead();

    CZipArchive& archive_;
    const std::vector<std::size_t> entries_;
    const std::size_t bufferSize_;
    const std::uint64_t runAheadSize_;
    std::mutex mutex_;
    std::condition_variable checkedOne_;  // the caller waits on it
    std::condition_variable room_;        // the second thread waits on it
    RunAheadSchedule schedule_;           // counts positions in entries_
    std::map<std::size_t, EntryCheck> checked_;  // by position, not taken yet
    bool aheadIdle_ = false;
    std::atomic<bool> closing_ = false;
    std::unique_ptr<CZipArchive> copy_;  // the second thread's
    std::thread ahead_;
};

}  // namespace kelvaro
