/*
 * Writes archive entries on up to two threads, the caller's and a second one with its own copy of
 * the archive, and returns their outcomes in entry order. The schedule picks the entry that begins
 * next; whichever thread gets it writes it and files the outcome under its position, where Extract
 * looks it up. The two threads share their state under one mutex, which is released while an entry
 * is written, and one condition variable tells of both handovers and ended entries. Without a
 * second thread, the same loop in Extract writes everything.
 */
#include "engine/extraction/run_ahead_extraction.h"

#include <algorithm>
#include <numeric>
#include <system_error>
#include <utility>

#include "engine/records/entry_path.h"
#include "engine/records/zip_format.h"

namespace kelvaro {
namespace {

// These methods decode in a few MiB at most: two entries at once stay well
// inside what one LZMA, xz or Zstandard entry may take, whose dictionaries
// the data names.
bool DecodesInLittleMemory(std::uint16_t method) {
    switch (method) {
        case zip::kMethodStored:
        case zip::kMethodDeflated:
        case zip::kMethodDeflate64:
        case zip::kMethodBzip2: return true;
        default: return false;
    }
}

// Whether the second thread may write the entry at all: its memory and time
// are known from its header.
bool MayRunAhead(const CFileHeader& entry) {
    return DecodesInLittleMemory(entry.method) && !(entry.flag & zip::kFlagEncrypted) &&
           !entry.sizesUnknown;
}

std::vector<std::size_t> EveryEntry(const CZipArchive& archive) {
    std::vector<std::size_t> entries(archive.EntryCount());
    std::iota(entries.begin(), entries.end(), std::size_t{0});
    return entries;
}

}  // namespace

// With runAheadSize at 262144, an entry of 262144 bytes is handed over alone and one of 262143
// goes into a batch; an entry that MayRunAhead refuses is neither.
bool WorthRunningAhead(const CFileHeader& entry, std::uint64_t runAheadSize) {
    return MayRunAhead(entry) && entry.compressedSize >= runAheadSize;
}

bool InBatch(const CFileHeader& entry, std::uint64_t runAheadSize) {
    return MayRunAhead(entry) && entry.compressedSize < runAheadSize;
}

bool AnyWorthRunningAhead(const CZipArchive& archive, const std::vector<std::size_t>& entries,
                          std::uint64_t runAheadSize) {
    CFileHeader entry;
    std::size_t small = 0;
    for (const std::size_t index : entries) {
        archive.GetEntryInfo(index, entry);
        if (WorthRunningAhead(entry, runAheadSize)) return true;
        // Small entries count wherever they stand in the list, not only when they follow one
        // another.
        if (InBatch(entry, runAheadSize) && ++small >= RunAheadSchedule::kSmallBatch) return true;
    }
    return false;
}

RunAheadExtraction::RunAheadExtraction(CZipArchive& archive,
                                       std::filesystem::path destinationFolder,
                                       std::size_t bufferSize, std::uint64_t runAheadSize)
    : RunAheadExtraction(archive, std::move(destinationFolder), bufferSize, EveryEntry(archive),
                         runAheadSize) {}

// entries_ must stay declared before schedule_, whose size is taken from the list already moved
// into the member.
RunAheadExtraction::RunAheadExtraction(CZipArchive& archive,
                                       std::filesystem::path destinationFolder,
                                       std::size_t bufferSize, std::vector<std::size_t> entries,
                                       std::uint64_t runAheadSize)
    : archive_(archive),
      destinationFolder_(std::move(destinationFolder)),
      bufferSize_(bufferSize),
      runAheadSize_(runAheadSize),
      entries_(std::move(entries)),
      schedule_(entries_.size(), [this](std::size_t position) { return Describe(position); }) {
    if (!AnyWorthRunningAhead(archive_, entries_, runAheadSize_)) return;
    copy_ = std::make_unique<CZipArchive>();
    copy_->OpenCopyOf(archive_);
    // Without a second descriptor every entry is written here, as before.
    if (copy_->EntryCount() != archive_.EntryCount()) {
        copy_.reset();
        return;
    }
    try {
        ahead_ = std::thread([this] { RunAhead(); });
    } catch (const std::system_error&) {
        copy_.reset();  // no thread to be had: every entry is written here
    }
}

RunAheadExtraction::~RunAheadExtraction() {
    {
        // Setting closing_ under the lock keeps the second thread from missing it between testing
        // its wait condition and falling asleep.
        const std::lock_guard lock(mutex_);
        closing_ = true;
        schedule_.Stop();
    }
    changed_.notify_all();
    if (ahead_.joinable()) ahead_.join();
}

ExtractionOutcome RunAheadExtraction::Extract(std::size_t index) {
    // Needs ascending entries and an index among them: with entries 2, 5 and 9, index 5 gives
    // position 1, and the entry at position 2 may then begin ahead.
    const auto position = static_cast<std::size_t>(
        std::lower_bound(entries_.begin(), entries_.end(), index) - entries_.begin());
    std::unique_lock lock(mutex_);
    nextToReturn_ = position + 1;
    schedule_.Allow(position + 2);
    for (;;) {
        OfferAhead();
        if (const auto ended = ended_.find(position); ended != ended_.end()) {
            auto node = ended_.extract(ended);
            ExtractionOutcome outcome = std::move(node.mapped());
            spareNodes_.push_back(std::move(node));
            return outcome;
        }
        if (MayBeginNext(lock, archive_)) {
            if (const auto begun = schedule_.Begin(RunAheadSchedule::Thread::Caller)) {
                // Offered before this thread gets busy, so that the second one can work on the
                // next entry meanwhile.
                OfferAhead();
                Run(lock, archive_, *begun);
                // The entry just written may be a later one than the caller asked for, so the
                // outcome is looked up again.
                continue;
            }
        }
        // MayBeginNext can release the lock, and the awaited entry may have ended then; its
        // notification is past, and waiting for it could last forever.
        if (ended_.contains(position)) continue;
        changed_.wait(lock);
    }
}

std::vector<ExtractionOutcome> RunAheadExtraction::FinishBegun() {
    std::unique_lock lock(mutex_);
    schedule_.Stop();
    // Run files an outcome before it reports the entry finished, so once none is running all
    // outcomes are in ended_.
    changed_.wait(lock, [this] { return !schedule_.AnyRunning(); });
    std::vector<ExtractionOutcome> outcomes;
    // Entries begin in their order, so those ended follow one another.
    for (auto ended = ended_.find(nextToReturn_); ended != ended_.end(); ++ended) {
        outcomes.push_back(std::move(ended->second));
    }
    ended_.clear();
    return outcomes;
}

void RunAheadExtraction::OfferAhead() {
    if (!copy_ || aheadBusy_ || schedule_.Halted() || !schedule_.WorthWakingAhead()) return;
    // The entry is begun here, under the lock, so the caller cannot begin it too; aheadBusy_ then
    // keeps a later offer from overwriting handedOver_ before it is taken.
    handedOver_ = schedule_.Begin(RunAheadSchedule::Thread::Ahead);
    if (!handedOver_) return;
    aheadBusy_ = true;
    changed_.notify_all();
}

bool RunAheadExtraction::MayBeginNext(std::unique_lock<std::mutex>& lock,
                                      const CZipArchive& archive) {
    return schedule_.MayBeginNext(lock, [&archive] { return archive.PassCheckPoint(); });
}

void RunAheadExtraction::Run(std::unique_lock<std::mutex>& lock, CZipArchive& archive,
                             std::size_t position) {
    // Only constant members and the archive of the calling thread are used until the lock is taken
    // again.
    lock.unlock();
    try {
        archive.ExtractEntry(entries_[position], destinationFolder_, bufferSize_);
    } catch (...) {
        // A damaged entry keeps what was written of it; its outcome says so.
    }
    ExtractionOutcome outcome = archive.TakeLastOutcome();
    lock.lock();
    // A node of an entry returned earlier holds it: no new block for each entry.
    if (spareNodes_.empty()) {
        ended_.emplace(position, std::move(outcome));
    } else {
        auto node = std::move(spareNodes_.back());
        spareNodes_.pop_back();
        // A key can be changed only while its node is outside the map.
        node.key() = position;
        node.mapped() = std::move(outcome);
        ended_.insert(std::move(node));
    }
    schedule_.Finished(position);
    changed_.notify_all();
}

void RunAheadExtraction::RunAhead() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return closing_ || handedOver_; });
        // Tested before handedOver_: an entry handed over but not yet taken is not written once
        // closing has begun.
        if (closing_) return;
        std::optional<std::size_t> position = std::exchange(handedOver_, std::nullopt);
        while (position) {
            Run(lock, *copy_, *position);
            position = MayBeginNext(lock, *copy_)
                           ? schedule_.Begin(RunAheadSchedule::Thread::Ahead)
                           : std::nullopt;
        }
        // The lock is held from here until the wait begins, so no handover falls in between.
        aheadBusy_ = false;
    }
}

RunAheadSchedule::Entry RunAheadExtraction::Describe(std::size_t position) const {
    CFileHeader& entry = described_;
    archive_.GetEntryInfo(entries_[position], entry);
    EntryOutputText target = RelativeOutputText(entry.fileName);
    // An entry whose path leaves the folder is described with an empty output path.
    return {target.leavesFolder ? std::string() : std::move(target.relative),
            WorthRunningAhead(entry, runAheadSize_), InBatch(entry, runAheadSize_)};
}

}  // namespace kelvaro
