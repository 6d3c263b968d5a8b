/*
 * Hands entry indexes, in order, to two threads, and holds the next one back while its output path
 * overlaps that of an entry still running. The caller raises the limit with Allow; a thread takes
 * an index from Begin and returns it through Finished, which ends the comparison with its path.
 * The next entry's description is kept in nextEntry_ until Begin hands the entry out and moves its
 * output path to running_. The owner's lock must be held around these calls; MayBeginNext releases
 * it for a while.
 */
#include "engine/extraction/run_ahead_schedule.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace kelvaro {
namespace {

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// An ASCII name and a non-ASCII one differ in some byte, so the comparison settles them. Two
// non-ASCII names are taken as equal unread, which costs at most a wait.
bool MayNameTheSame(std::string_view a, std::string_view b) {
    const bool asciiA = IsAscii(a);
    const bool asciiB = IsAscii(b);
    if (!asciiA && !asciiB) return true;
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// The next non-empty component of path from at, which moves past it.
std::string_view NextComponent(std::string_view path, std::size_t& at) {
    while (at < path.size() && path[at] == '/') ++at;
    const std::size_t begin = at;
    while (at < path.size() && path[at] != '/') ++at;
    // Empty only once the path is used up: "a//b/" gives "a", "b", then an empty component.
    return path.substr(begin, at - begin);
}

}  // namespace

// Two paths are compared for every entry written: read in place.
bool OutputPathsOverlap(std::string_view left, std::string_view right) {
    std::size_t atLeft = 0;
    std::size_t atRight = 0;
    std::string_view componentLeft = NextComponent(left, atLeft);
    std::string_view componentRight = NextComponent(right, atRight);
    // A path without components writes nothing; without this check the loop would be skipped and
    // the two would count as overlapping.
    if (componentLeft.empty() || componentRight.empty()) return false;
    while (!componentLeft.empty() && !componentRight.empty()) {
        if (!MayNameTheSame(componentLeft, componentRight)) return false;
        componentLeft = NextComponent(left, atLeft);
        componentRight = NextComponent(right, atRight);
    }
    // One path ran out with all its components matched: "a/b" overlaps "a/b/c", but not "a/bc".
    return true;
}

RunAheadSchedule::RunAheadSchedule(std::size_t count, Describe describe)
    : count_(count), describe_(std::move(describe)) {}

void RunAheadSchedule::Allow(std::size_t end) noexcept { end_ = std::max(end_, end); }

std::optional<std::size_t> RunAheadSchedule::Begin(Thread thread) {
    if (stopped_ || next_ >= count_ || end_ == 0) return std::nullopt;
    // Past the end allowed, only small entries, and each of those before
    // them there was small too, since entries begin in their order.
    if (next_ >= end_ && (next_ >= end_ + kSmallBatch || !DescribeNext().inBatch))
        return std::nullopt;
    if (thread == Thread::Ahead && !DescribeNext().worthRunningAhead && !DescribeNext().inBatch)
        return std::nullopt;
    for (Running& running : running_) {
        if (OutputPathsOverlap(OutputOf(running), DescribeNext().output)) return std::nullopt;
    }
    // Still unasked when the caller's thread begins an allowed entry with nothing running;
    // OutputOf then asks later, if a comparison needs the path.
    std::optional<std::string> output;
    if (nextEntry_) output = std::move(nextEntry_->output);
    running_.push_back({next_, std::move(output)});
    nextEntry_.reset();
    return next_++;
}

bool RunAheadSchedule::MayBeginNext(std::unique_lock<std::mutex>& lock,
                                    const std::function<bool()>& passCheckPoint) {
    if (next_ < end_) return true;
    if (halted_) return false;
    lock.unlock();
    const bool go = passCheckPoint();
    lock.lock();
    // Kept for good, so later calls past the end return false without asking again.
    if (!go) halted_ = true;
    return !halted_;
}

void RunAheadSchedule::Finished(std::size_t index) {
    std::erase_if(running_, [index](const Running& running) { return running.index == index; });
}

bool RunAheadSchedule::WorthWakingAhead() {
    if (stopped_ || next_ >= count_ || end_ == 0) return false;
    if (DescribeNext().worthRunningAhead) return true;
    // At least half a batch must be left: with end_ at 10, next_ may be at most 26, which leaves
    // entries 26 to 41.
    return DescribeNext().inBatch && next_ + kSmallBatch / 2 <= end_ + kSmallBatch;
}

const RunAheadSchedule::Entry& RunAheadSchedule::DescribeNext() {
    // Needs next_ below count_; the reference holds until Begin resets nextEntry_.
    if (!nextEntry_) nextEntry_ = describe_(next_);
    return *nextEntry_;
}

const std::string& RunAheadSchedule::OutputOf(Running& running) {
    if (!running.output) running.output = describe_(running.index).output;
    return *running.output;
}

}  // namespace kelvaro
