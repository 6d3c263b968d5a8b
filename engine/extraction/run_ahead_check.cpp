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
      worth_(entries_.size()) {
    CFileHeader entry;
    bool any = false;
    for (std::size_t position = 0; position < entries_.size(); ++position) {
        archive_.GetEntryInfo(entries_[position], entry);
        worth_[position] = WorthRunningAhead(entry, runAheadSize);
        any = any || worth_[position];
    }
    next_ = NextWorth(0);
    if (!any) return;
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
    }
    changed_.notify_all();
    if (ahead_.joinable()) ahead_.join();
}

std::optional<EntryCheck> RunAheadCheck::Take(std::size_t position) {
    if (!copy_ || position >= entries_.size()) return std::nullopt;
    std::unique_lock lock(mutex_);
    writing_ = position;
    changed_.notify_all();  // the window moved on
    if (!worth_[position]) return std::nullopt;
    for (;;) {
        if (const auto found = checked_.find(position); found != checked_.end()) {
            EntryCheck check = std::move(found->second);
            checked_.erase(found);
            return check;
        }
        if (next_ <= position) {
            next_ = NextWorth(position + 1);
            return std::nullopt;
        }
        // The second thread checks it: a later entry is checked here meanwhile.
        if (const auto later = Claim()) {
            Check(lock, archive_, *later);
            continue;
        }
        changed_.wait(lock);
    }
}

std::size_t RunAheadCheck::NextWorth(std::size_t from) const {
    while (from < worth_.size() && !worth_[from]) ++from;
    return from;
}

std::optional<std::size_t> RunAheadCheck::Claim() {
    if (halted_ || closing_ || next_ >= entries_.size() || next_ > writing_ + kWindow)
        return std::nullopt;
    const std::size_t position = next_;
    next_ = NextWorth(position + 1);
    return position;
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
    if (check.outcome.kind == ExtractionOutcome::Kind::Stopped) halted_ = true;
    checked_.emplace(position, std::move(check));
    changed_.notify_all();
}

void RunAheadCheck::RunAhead() {
    std::unique_lock lock(mutex_);
    while (!closing_) {
        if (const auto position = Claim()) {
            Check(lock, *copy_, *position);
        } else {
            changed_.wait(lock);
        }
    }
}

}  // namespace kelvaro
