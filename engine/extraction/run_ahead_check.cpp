#include "engine/extraction/run_ahead_check.h"

#include <system_error>
#include <utility>

#include "engine/extraction/run_ahead_extraction.h"

namespace kelvaro {

RunAheadCheck::RunAheadCheck(CZipArchive& archive, std::vector<std::size_t> entries,
                             std::size_t bufferSize, std::uint64_t runAheadSize)
    : archive_(archive),
      entries_(std::move(entries)),
      bufferSize_(bufferSize),
      runAheadSize_(runAheadSize),
      schedule_(entries_.size(), [this](std::size_t position) { return Describe(position); }) {
    if (!AnyWorthRunningAhead(archive_, entries_, runAheadSize_)) return;
    copy_ = std::make_unique<CZipArchive>();
    copy_->OpenCopyOf(archive_);
    // Without a second descriptor every entry is checked as it is written.
    if (copy_->EntryCount() != archive_.EntryCount()) {
        copy_.reset();
        return;
    }
    // Closing ends a check of an entry of gigabytes at its next block.
    copy_->SetCheckPoint([this] { return !closing_ && archive_.PassCheckPoint(); });
    try {
        ahead_ = std::thread([this] { RunAhead(); });
    } catch (const std::system_error&) {
        copy_.reset();
    }
}

RunAheadCheck::~RunAheadCheck() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
        schedule_.Stop();
    }
    room_.notify_all();
    if (ahead_.joinable()) ahead_.join();
}

std::optional<EntryCheck> RunAheadCheck::Take(std::size_t position) {
    if (!copy_ || position >= entries_.size()) return std::nullopt;
    std::unique_lock lock(mutex_);
    schedule_.Allow(position + kWindow + 1);
    WakeAheadIfWorth();
    for (;;) {
        if (const auto found = checked_.find(position); found != checked_.end()) {
            EntryCheck check = std::move(found->second);
            checked_.erase(found);
            return check;
        }
        if (schedule_.Next() <= position) {
            // No thread began it: it is checked as it is written.
            while (schedule_.Next() <= position) {
                const auto begun = schedule_.Begin(RunAheadSchedule::Thread::Caller);
                if (!begun) break;
                schedule_.Finished(*begun);
            }
            // The entries after it may be checked while it is written.
            WakeAheadIfWorth();
            return std::nullopt;
        }
        // The second thread checks it: a later entry is checked here meanwhile.
        if (const auto later = BeginAhead(lock, archive_)) {
            Check(lock, archive_, *later);
            continue;
        }
        if (!checked_.contains(position)) checkedOne_.wait(lock);
    }
}

RunAheadSchedule::Entry RunAheadCheck::Describe(std::size_t position) const {
    CFileHeader entry;
    archive_.GetEntryInfo(entries_[position], entry);
    // Checks write nothing: no two of them touch the same output.
    return {{}, WorthRunningAhead(entry, runAheadSize_), InBatch(entry, runAheadSize_)};
}

std::optional<std::size_t> RunAheadCheck::BeginAhead(std::unique_lock<std::mutex>& lock,
                                                     const CZipArchive& archive) {
    if (!schedule_.MayBeginNext(lock, [&archive] { return archive.PassCheckPoint(); }))
        schedule_.Stop();
    return schedule_.Begin(RunAheadSchedule::Thread::Ahead);
}

void RunAheadCheck::WakeAheadIfWorth() {
    const bool worth = schedule_.Next() + RunAheadSchedule::kSmallBatch / 2 <=
                       schedule_.AllowedEnd() + RunAheadSchedule::kSmallBatch;
    if (aheadIdle_ && worth) room_.notify_one();
}

void RunAheadCheck::Check(std::unique_lock<std::mutex>& lock, CZipArchive& archive,
                          std::size_t position) {
    lock.unlock();
    EntryCheck check;
    try {
        check = archive.CheckEntry(entries_[position], bufferSize_);
    } catch (...) {
        // No memory for a decoder: the entry is checked again as it is written.
    }
    lock.lock();
    // A check stopped midway: no further one begins.
    if (check.outcome.kind == ExtractionOutcome::Kind::Stopped) schedule_.Stop();
    checked_.emplace(position, std::move(check));
    schedule_.Finished(position);
    checkedOne_.notify_one();
}

void RunAheadCheck::RunAhead() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (const auto position = BeginAhead(lock, *copy_)) {
            Check(lock, *copy_, *position);
            continue;
        }
        if (closing_) return;
        aheadIdle_ = true;
        room_.wait(lock);
        aheadIdle_ = false;
    }
}

}  // namespace kelvaro
