#include "engine/decoders/line_end_search.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>

namespace kelvaro {
namespace {

using Clock = std::chrono::steady_clock;
using Crc = std::uint32_t;

// The CRC-32's register without its inversions is linear in the message:
// bytes XORed in add their registers, and a register followed by zero bytes
// is multiplied by x to the power of eight times their number.
Crc FollowedByZeros(Crc crc, std::uint64_t zeros) {
    return static_cast<Crc>(crc32_combine(crc, 0, static_cast<z_off_t>(zeros)));
}
Crc Register(Crc crc, const std::uint8_t* bytes, std::size_t size) {
    return static_cast<Crc>(crc32_z(crc ^ 0xffffffffu, bytes, size) ^ 0xffffffffu);
}

struct InflateEnd {
    void operator()(z_stream* stream) const {
        inflateEnd(stream);
        delete stream;
    }
};

class CarriageReturnSearch {
  public:
    CarriageReturnSearch(std::span<const std::uint8_t> data, const LineEndTarget& target,
                         const LineEndBudget& budget)
        : data_(data), target_(target), budget_(budget), deadline_(Clock::now() + budget.time) {
        for (std::size_t i = 0; i < data.size(); ++i) {
            if (data[i] == '\n') lineFeeds_.push_back(i);
        }
        missing_ = static_cast<std::size_t>(target.compressedSize - data.size());
        output_.resize(static_cast<std::size_t>(target.uncompressedSize) + 1);
        if (target.deflated) {
            stream_.reset(new z_stream{});
            if (inflateInit2(stream_.get(), -MAX_WBITS) != Z_OK) stream_.reset();
        }
    }

    std::optional<std::vector<std::size_t>> Run() {
        if (target_.deflated && !stream_) return std::nullopt;
        // A text file whose every line end lost its CR: one try says so.
        if (missing_ == lineFeeds_.size()) {
            chosen_ = lineFeeds_;
            if (Try().whole) return chosen_;
            chosen_.clear();
        }
        const Attempt none = Try();
        if (none.whole) return chosen_;
        if (!target_.deflated && missing_ <= 2) return SolveStored();
        if (missing_ >= 2) {
            if (auto found = SolveStoredBlocks(none)) return found;
            chosen_.clear();
        }
        if (Descend(0, none.failsAt)) return chosen_;
        return std::nullopt;
    }

    std::size_t Tries() const noexcept { return tries_; }

  private:
    struct Attempt {
        bool whole = false;
        std::size_t failsAt = 0;  // in data: the lost CR lies before it
        // The CRC-32 of an output of the entry's size that is not the entry's.
        std::optional<Crc> otherCrc;
    };

    // Tries each LF from index first on that lies before failsAt, the
    // closest first, then goes deeper with those that let decoding get
    // furthest: a wrong choice leaves the earlier loss derailing the stream
    // where it did, the right one moves the failure on to the next loss.
    bool Descend(std::size_t first, std::size_t failsAt) {
        struct Option {
            std::size_t index;
            std::size_t failsAt;
        };
        std::vector<Option> options;
        const auto end = std::lower_bound(lineFeeds_.begin(), lineFeeds_.end(), failsAt);
        for (auto index = static_cast<std::size_t>(end - lineFeeds_.begin()); index-- > first;) {
            if (OutOfBudget()) return false;
            chosen_.push_back(lineFeeds_[index]);
            const Attempt attempt = Try();
            chosen_.pop_back();
            if (attempt.whole) {
                chosen_.push_back(lineFeeds_[index]);
                return true;
            }
            if (attempt.failsAt > lineFeeds_[index]) options.push_back({index, attempt.failsAt});
        }
        if (chosen_.size() + 1 >= missing_) return false;
        std::stable_sort(options.begin(), options.end(),
                         [](const Option& a, const Option& b) { return a.failsAt > b.failsAt; });
        for (const Option& option : options) {
            if (OutOfBudget()) return false;
            chosen_.push_back(lineFeeds_[option.index]);
            if (Descend(option.index + 1, option.failsAt)) return true;
            chosen_.pop_back();
        }
        return false;
    }

    // Stored data is the entry itself: by the CRC's linearity, the CRC-32 of
    // the data with CRs put back before the LF bytes at p < q is a constant
    // XOR a term of p alone XOR a term of q alone. A table of the one term
    // gives every p that the other asks for, and only those are tried.
    std::optional<std::vector<std::size_t>> SolveStored() {
        const std::uint64_t length = data_.size() + missing_;
        const std::uint8_t carriageReturn = '\r';
        const Crc returnAlone = Register(0, &carriageReturn, 1);
        // A CR put back as the j-th before position at: the bytes before it
        // stand at the j-th shift, those after it at the next, and the CR
        // between them.
        Crc before = 0;
        std::size_t read = 0;
        std::vector<std::array<Crc, 2>> terms;
        for (const std::size_t at : lineFeeds_) {
            if (OutOfBudget()) return std::nullopt;
            before = Register(before, data_.data() + read, at - read);
            read = at;
            std::array<Crc, 2> term{};
            for (std::size_t j = 0; j < missing_; ++j) {
                term[j] = FollowedByZeros(before, length - j - at) ^
                          FollowedByZeros(before, length - j - 1 - at) ^
                          FollowedByZeros(returnAlone, length - at - j - 1);
            }
            terms.push_back(term);
        }
        before = Register(before, data_.data() + read, data_.size() - read);
        const Crc zeros = FollowedByZeros(0xffffffffu, length) ^ 0xffffffffu;
        const Crc wanted = target_.crc32 ^ zeros ^ before;
        if (missing_ == 1) {
            for (std::size_t i = 0; i < terms.size(); ++i) {
                if (terms[i][0] == wanted && TriesWhole({lineFeeds_[i]})) return chosen_;
            }
            return std::nullopt;
        }
        std::unordered_multimap<Crc, std::size_t> firsts;
        for (std::size_t i = 0; i < terms.size(); ++i) firsts.emplace(terms[i][0], i);
        for (std::size_t second = 0; second < terms.size(); ++second) {
            const auto [from, to] = firsts.equal_range(wanted ^ terms[second][1]);
            for (auto first = from; first != to; ++first) {
                if (OutOfBudget()) return std::nullopt;
                if (first->second < second &&
                    TriesWhole({lineFeeds_[first->second], lineFeeds_[second]})) {
                    return chosen_;
                }
            }
        }
        return std::nullopt;
    }

    // Deflate keeps what it cannot compress in stored blocks, each as long as
    // its header says: a CR lost from one puts the next header out of step
    // (or, in the last block, leaves the output short), and a CR put back
    // before any LF of that block puts it back. Those LF bytes, one group
    // for each loss, all take the decoder equally far. With one of each
    // group the output has its size, each block's bytes depending on its
    // own group's choice alone: by the CRC's linearity, the changes that the
    // choices make to the CRC-32 add up, and only the choices whose changes
    // add up to the one wanted are tried.
    std::optional<std::vector<std::size_t>> SolveStoredBlocks(const Attempt& none) {
        // How far an attempt got: where it failed, and a little further
        // when its output has the entry's size.
        const auto reach = [](const Attempt& a) { return 2 * a.failsAt + (a.otherCrc ? 1 : 0); };
        std::vector<std::vector<std::size_t>> groups;  // indices into lineFeeds_
        std::vector<std::size_t> base;                 // the first of each group
        std::size_t reached = reach(none);
        std::size_t from = 0;
        while (groups.size() < missing_) {
            std::vector<std::size_t> group;
            std::size_t furthest = reached;
            const auto end = std::lower_bound(lineFeeds_.begin(), lineFeeds_.end(), reached / 2);
            for (auto index = from; index < static_cast<std::size_t>(end - lineFeeds_.begin());
                 ++index) {
                if (OutOfBudget()) return std::nullopt;
                chosen_ = base;
                chosen_.push_back(lineFeeds_[index]);
                const Attempt attempt = Try();
                if (attempt.whole) return chosen_;
                if (reach(attempt) > furthest) {
                    furthest = reach(attempt);
                    group.clear();
                }
                if (reach(attempt) == furthest && furthest > reached) group.push_back(index);
            }
            // A single choice is no stored block: the descent follows it.
            if (group.size() < 2) return std::nullopt;
            base.push_back(lineFeeds_[group.front()]);
            groups.push_back(std::move(group));
            from = groups.back().back() + 1;
            reached = furthest;
        }
        chosen_ = base;
        const Attempt start = Try();
        if (start.whole) return chosen_;
        if (!start.otherCrc) return std::nullopt;
        // What each choice of a group changes in the CRC-32, the others kept.
        std::vector<std::vector<std::pair<Crc, std::size_t>>> changes(groups.size());
        for (std::size_t g = 0; g < groups.size(); ++g) {
            for (const std::size_t index : groups[g]) {
                if (OutOfBudget()) return std::nullopt;
                chosen_ = base;
                chosen_[g] = lineFeeds_[index];
                const Attempt attempt = Try();
                if (attempt.whole) return chosen_;
                if (attempt.otherCrc) {
                    changes[g].push_back({*attempt.otherCrc ^ *start.otherCrc, index});
                }
            }
            if (changes[g].empty()) return std::nullopt;
        }
        // The last group's changes in a table; the others' combinations counted through.
        std::unordered_multimap<Crc, std::size_t> lasts;
        for (const auto& [change, index] : changes.back()) lasts.emplace(change, index);
        const Crc wanted = target_.crc32 ^ *start.otherCrc;
        std::vector<std::size_t> pick(groups.size() - 1, 0);
        for (;;) {
            if (OutOfBudget()) return std::nullopt;
            Crc sum = 0;
            for (std::size_t g = 0; g < pick.size(); ++g) sum ^= changes[g][pick[g]].first;
            const auto [first, last] = lasts.equal_range(wanted ^ sum);
            for (auto match = first; match != last; ++match) {
                chosen_.clear();
                for (std::size_t g = 0; g < pick.size(); ++g) {
                    chosen_.push_back(lineFeeds_[changes[g][pick[g]].second]);
                }
                chosen_.push_back(lineFeeds_[match->second]);
                if (Try().whole) return chosen_;
            }
            std::size_t g = 0;
            while (g < pick.size() && ++pick[g] == changes[g].size()) pick[g++] = 0;
            if (g == pick.size()) return std::nullopt;
        }
    }

    bool TriesWhole(std::vector<std::size_t> chosen) {
        chosen_ = std::move(chosen);
        return Try().whole;
    }

    bool OutOfBudget() const { return tries_ >= budget_.tries || Clock::now() > deadline_; }

    Attempt Try() {
        ++tries_;
        candidate_.clear();
        std::size_t from = 0;
        for (const std::size_t at : chosen_) {
            candidate_.insert(candidate_.end(), data_.begin() + static_cast<std::ptrdiff_t>(from),
                              data_.begin() + static_cast<std::ptrdiff_t>(at));
            candidate_.push_back('\r');
            from = at;
        }
        candidate_.insert(candidate_.end(), data_.begin() + static_cast<std::ptrdiff_t>(from),
                          data_.end());
        return target_.deflated ? TryInflate() : TryStored();
    }

    Attempt TryStored() const {
        const bool whole = candidate_.size() == target_.uncompressedSize &&
                           crc32_z(0, candidate_.data(), candidate_.size()) == target_.crc32;
        return {whole, data_.size(), std::nullopt};
    }

    Attempt TryInflate() {
        z_stream& stream = *stream_;
        inflateReset(&stream);
        stream.next_in = candidate_.data();
        stream.avail_in = static_cast<uInt>(candidate_.size());
        stream.next_out = output_.data();
        stream.avail_out = static_cast<uInt>(output_.size());
        const int result = inflate(&stream, Z_SYNC_FLUSH);
        const std::size_t produced = output_.size() - stream.avail_out;
        std::optional<Crc> crc;
        if (result == Z_STREAM_END && produced == target_.uncompressedSize) {
            crc = static_cast<Crc>(crc32_z(0, output_.data(), produced));
            if (crc == target_.crc32) return {true, 0, std::nullopt};
        }
        const bool inputUsedUp = stream.avail_in == 0 && result != Z_STREAM_END;
        return {false, inputUsedUp ? data_.size() : InData(candidate_.size() - stream.avail_in),
                crc};
    }

    // The position in data of the candidate's byte at, the CRs put back not counted.
    std::size_t InData(std::size_t at) const {
        std::size_t before = 0;
        while (before < chosen_.size() && chosen_[before] + before < at) ++before;
        return at - before;
    }

    std::span<const std::uint8_t> data_;
    LineEndTarget target_;
    LineEndBudget budget_;
    Clock::time_point deadline_;
    std::vector<std::size_t> lineFeeds_;
    std::size_t missing_ = 0;
    std::vector<std::size_t> chosen_;
    std::vector<std::uint8_t> candidate_;
    std::vector<std::uint8_t> output_;
    std::unique_ptr<z_stream, InflateEnd> stream_;
    std::size_t tries_ = 0;
};

}  // namespace

LineEndSearch FindLostCarriageReturns(std::span<const std::uint8_t> data,
                                      const LineEndTarget& target, const LineEndBudget& budget) {
    if (target.compressedSize <= data.size() || target.uncompressedSize > budget.largestEntry ||
        target.compressedSize > budget.largestEntry) {
        return {};
    }
    CarriageReturnSearch search(data, target, budget);
    LineEndSearch result;
    result.restoredBefore = search.Run();
    result.tries = search.Tries();
    return result;
}

}  // namespace kelvaro
