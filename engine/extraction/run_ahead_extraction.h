#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/extraction/extraction_outcome.h"
#include "engine/extraction/run_ahead_schedule.h"
#include "engine/extraction/zip_archive.h"

namespace kelvaro {

// Whether the entry is worth handing to a second thread: runAheadSize bytes
// of data or more, of a method that decodes in little memory, with known
// sizes and not encrypted, so that its memory and time are known.
bool WorthRunningAhead(const CFileHeader& entry, std::uint64_t runAheadSize);
// Whether the entry is small, and as sure in its memory and time as one
// worth running ahead: worth handing over among others, in a batch.
bool InBatch(const CFileHeader& entry, std::uint64_t runAheadSize);
// Whether any of the entries, by their indices, is worth running ahead, or
// enough small ones to fill a batch: a few small entries are done sooner
// than a thread is started.
bool AnyWorthRunningAhead(const CZipArchive& archive, const std::vector<std::size_t>& entries,
                          std::uint64_t runAheadSize);

// Writes the entries of an open archive in their order, as ExtractEntry would
// one after the other, while a second thread writes the next large entry
// ahead, or small entries in batches beside this thread: decoding one entry
// keeps one core busy, and making many small files keeps one busy too, and
// the files come out the same (see RunAheadSchedule). The second thread works
// on a copy of the archive (OpenCopyOf), which shares its entry table, and is
// started only when the archive holds an entry, or a batch of small ones,
// worth it. Beginning an entry of a batch passes the archive's check point
// first, so that pause and stop reach small entries, which have no blocks
// between which to stop. The archive must stay open, and
// be used by nobody else, until this is destroyed.
class RunAheadExtraction {
public:
    // An entry is worth handing over from this many bytes of data (stored,
    // deflated, Deflate64 or bzip2): below it, the handover costs more than it
    // saves.
    static constexpr std::uint64_t kRunAheadSize = 256 * 1024;

    // runAheadSize: the size from which an entry is worth handing over; only
    // the fuzzers set it lower, to reach the second thread with small inputs.
    RunAheadExtraction(CZipArchive& archive, std::filesystem::path destinationFolder,
                       std::size_t bufferSize, std::uint64_t runAheadSize = kRunAheadSize);
    // Writes only the entries named, by their indices in ascending order; the
    // others are neither written nor read.
    RunAheadExtraction(CZipArchive& archive, std::filesystem::path destinationFolder,
                       std::size_t bufferSize, std::vector<std::size_t> entries,
                       std::uint64_t runAheadSize = kRunAheadSize);
    RunAheadExtraction(const RunAheadExtraction&) = delete;
    RunAheadExtraction& operator=(const RunAheadExtraction&) = delete;
    // Waits for the entry running ahead, if any, to end.
    ~RunAheadExtraction();

    // Writes entry index (the first entry to write, then each next one), or
    // waits for the other thread to end it, and returns its outcome. From
    // here, the entry after it may begin ahead. What ExtractEntry raises is
    // caught: the outcome tells.
    ExtractionOutcome Extract(std::size_t index);
    // Begins no further entry, waits for those begun and returns their
    // outcomes in order, starting with the entry Extract would return next.
    // Extract is not called after it.
    std::vector<ExtractionOutcome> FinishBegun();

private:
    // The schedule counts the entries to write by their position in entries_.
    RunAheadSchedule::Entry Describe(std::size_t position) const;
    // Hands the next entry to the second thread when it is idle and the
    // schedule lets it take one. Called with the lock held.
    void OfferAhead();
    // RunAheadSchedule::MayBeginNext with archive's check point.
    bool MayBeginNext(std::unique_lock<std::mutex>& lock, const CZipArchive& archive);
    // Writes the entry at position with archive and records its outcome.
    // Called with the lock held; releases it meanwhile.
    void Run(std::unique_lock<std::mutex>& lock, CZipArchive& archive, std::size_t position);
    // The second thread: runs the entries handed to it, and those after them
    // that it may take, until closing.
    void RunAhead();

    CZipArchive& archive_;
    const std::filesystem::path destinationFolder_;
    const std::size_t bufferSize_;
    const std::uint64_t runAheadSize_;
    const std::vector<std::size_t> entries_;  // ascending indices
    std::mutex mutex_;
    std::condition_variable changed_;
    RunAheadSchedule schedule_;
    // The entry the schedule asked of last (Describe, under the lock), kept
    // from entry to entry so that its name needs no new block for each.
    mutable CFileHeader described_;
    using Ended = std::map<std::size_t, ExtractionOutcome>;
    Ended ended_;  // by position, not returned yet
    std::vector<Ended::node_type> spareNodes_;  // of those returned
    std::size_t nextToReturn_ = 0;
    bool closing_ = false;
    std::optional<std::size_t> handedOver_;  // to the second thread, not taken yet
    bool aheadBusy_ = false;
    std::unique_ptr<CZipArchive> copy_;  // the second thread's
    std::thread ahead_;
};

}  // namespace kelvaro
