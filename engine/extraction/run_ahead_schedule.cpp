#include "engine/extraction/run_ahead_schedule.h"

#include <algorithm>
#include <string>
#include <utility>

namespace kelvaro {
namespace {

bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool MayNameTheSame(const std::string& a, const std::string& b) {
    const bool asciiA = IsAscii(a);
    const bool asciiB = IsAscii(b);
    if (!asciiA && !asciiB) return true;
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::vector<std::string> Components(const std::filesystem::path& path) {
    std::vector<std::string> components;
    for (const auto& component : path) {
        if (!component.empty()) components.push_back(component.string());
    }
    return components;
}

}  // namespace

bool OutputPathsOverlap(const std::filesystem::path& a, const std::filesystem::path& b) {
    const auto left = Components(a);
    const auto right = Components(b);
    if (left.empty() || right.empty()) return false;
    const std::size_t shared = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < shared; ++i) {
        if (!MayNameTheSame(left[i], right[i])) return false;
    }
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
    std::optional<std::filesystem::path> output;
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
    if (!go) halted_ = true;
    return !halted_;
}

void RunAheadSchedule::Finished(std::size_t index) {
    std::erase_if(running_, [index](const Running& running) { return running.index == index; });
}

const RunAheadSchedule::Entry& RunAheadSchedule::DescribeNext() {
    if (!nextEntry_) nextEntry_ = describe_(next_);
    return *nextEntry_;
}

const std::filesystem::path& RunAheadSchedule::OutputOf(Running& running) {
    if (!running.output) running.output = describe_(running.index).output;
    return *running.output;
}

}  // namespace kelvaro
