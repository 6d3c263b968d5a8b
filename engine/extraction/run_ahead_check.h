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

#include "engine/extraction/zip_archive.h"

namespace kelvaro {

// Checks the large entries of an open archive (CZipArchive::CheckEntry) on
// two threads while the caller writes the repaired archive in their order:
// decoding is what an entry's copy costs, and the copy of a checked entry
// costs only its read and write. A second thread, on a copy of the archive
// (OpenCopyOf), checks the entries after the one being written; a caller
// that must wait for it checks a later entry itself meanwhile. Entries are
// checked in their order, at most kWindow past the one being written, so
// that a stop wastes little and nothing is checked far ahead of a failing
// destination. The archive must stay open, and be used by nobody else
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
    // checked it: the caller checks it as it writes it.
    std::optional<EntryCheck> Take(std::size_t position);

private:
    // The first position from from on that is worth checking ahead.
    std::size_t NextWorth(std::size_t from) const;
    // The position a thread may check next, taken from the rest; none
    // beyond the window or after a stop. Called with the lock held.
    std::optional<std::size_t> Claim();
    // Checks the entry at position with archive and keeps what it found.
    // Called with the lock held; releases it meanwhile.
    void Check(std::unique_lock<std::mutex>& lock, CZipArchive& archive, std::size_t position);
    void RunAhead();

    CZipArchive& archive_;
    const std::vector<std::size_t> entries_;
    const std::size_t bufferSize_;
    std::vector<bool> worth_;  // by position
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t writing_ = 0;                    // the position the caller writes
    std::size_t next_ = 0;                       // the first position no thread took
    std::map<std::size_t, EntryCheck> checked_;  // by position, not taken yet
    bool halted_ = false;                        // a check was stopped: no further one begins
    std::atomic<bool> closing_ = false;
    std::unique_ptr<CZipArchive> copy_;  // the second thread's
    std::thread ahead_;
};

}  // namespace kelvaro
