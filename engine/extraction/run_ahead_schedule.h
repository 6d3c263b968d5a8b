#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

// Decides which entry each of two extraction threads may begin, so that the
// files come out as if the entries were written one after the other:
// - entries begin in their order, and none before the caller allows it;
// - two entries whose output paths overlap (one file, or a folder and what
//   lies in it) never run at once, so a later entry of the same name still
//   replaces an earlier one;
// - the thread running ahead takes only entries worth handing over: a large
//   one alone, small ones in a batch, which may reach up to kSmallBatch
//   entries past the end the caller allowed, so that the handover of each
//   costs no more than a lock.
// Not thread-safe: its owner calls it under one lock.
class RunAheadSchedule {
public:
    static constexpr std::size_t kSmallBatch = 32;

    enum class Thread { Caller, Ahead };
    struct Entry {
        std::string output;  // relative to the destination, "/" separated; empty: writes nothing
        bool worthRunningAhead = false;
        // Small, and decoded in little memory: worth handing over among others.
        bool inBatch = false;
    };
    // Asked at most once per entry, and only when the answer matters.
    using Describe = std::function<Entry(std::size_t index)>;

    RunAheadSchedule(std::size_t count, Describe describe);

    // Lets the entries before end begin, and the small entries that follow
    // them in a batch.
    void Allow(std::size_t end) noexcept;
    // The entry that thread begins now, if one may begin; it runs until Finished.
    std::optional<std::size_t> Begin(Thread thread);
    void Finished(std::size_t index);
    // Whether the thread running ahead, idle, is worth waking for what may
    // begin now: a large entry, or room for half a batch of small ones.
    // Woken for each small entry as the caller allows it, the thread would
    // cost two switches of thread for every file.
    bool WorthWakingAhead();
    // The entry that begins next, on whichever thread, and the end the
    // caller allowed, past which only a batch of small entries begins.
    std::size_t Next() const noexcept { return next_; }
    std::size_t AllowedEnd() const noexcept { return end_; }
    // Whether the next entry may begin, as far as a stop goes: one within the
    // end allowed always may (the entry's own check points stop it between
    // its blocks); one of a batch past it, which may be small and then has
    // no block to stop between, passes passCheckPoint first, with the
    // owner's lock released meanwhile, and once that said stop none may.
    bool MayBeginNext(std::unique_lock<std::mutex>& lock,
                      const std::function<bool()>& passCheckPoint);
    // A check point passed by MayBeginNext said stop.
    bool Halted() const noexcept { return halted_; }
    // No entry begins after this.
    void Stop() noexcept { stopped_ = true; }
    bool AnyRunning() const noexcept { return !running_.empty(); }

private:
    struct Running {
        std::size_t index;
        std::optional<std::string> output;  // once asked
    };

    const Entry& DescribeNext();
    const std::string& OutputOf(Running& running);

    std::size_t count_;
    Describe describe_;
    std::size_t next_ = 0;
    std::size_t end_ = 0;
    bool stopped_ = false;
    bool halted_ = false;
    std::optional<Entry> nextEntry_;  // of next_, once asked
    std::vector<Running> running_;
};

// Whether writing one of the two relative paths could touch what the other
// writes: one is the other or lies beneath it. Components that differ only in
// the case of ASCII letters, or that both hold other characters, count as the
// same, since the destination may ignore case.
bool OutputPathsOverlap(std::string_view a, std::string_view b);

}  // namespace kelvaro
