/*
 * Generates repeatable bytes from one 64-bit state that each draw advances. Mixed alternates
 * between FillRandom and AppendText until the requested size is reached, and both take their
 * values from Next. The output therefore depends on the seed and on the exact sequence of calls:
 * an added, dropped or reordered draw changes everything generated after it.
 */
#include "bench/content_source.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace kelvaro::bench {
namespace {

constexpr std::array<std::string_view, 32> kWords{
    "archive", "entry", "header", "central", "local", "offset", "the",       "of",
    "and",     "to",    "in",     "record",  "data",  "stream", "deflate",   "block",
    "size",    "name",  "file",   "folder",  "time",  "date",   "repair",    "scan",
    "is",      "a",     "with",   "damaged", "value", "table",  "signature", "read"};

// A third of the bytes incompressible, the rest text.
constexpr std::uint64_t kRandomRunOneIn = 3;

}  // namespace

std::uint64_t ContentSource::Next() noexcept {
    // splitmix64: fast, and every seed gives a good sequence.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t ContentSource::Between(std::uint64_t low, std::uint64_t high) noexcept {
    // Needs low <= high, and the full 64-bit range would make the divisor zero. Between(64, 8192)
    // takes the remainder by 8129 and adds 64.
    return low + Next() % (high - low + 1);
}

void ContentSource::FillRandom(std::span<std::uint8_t> bytes) noexcept {
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        const std::uint64_t word = Next();
        std::memcpy(bytes.data() + i, &word, 8);
    }
    // Covers the last 0 to 7 bytes: 20 bytes take two full words and half of a third. This draw
    // happens even when nothing is left, so skipping it would change later output.
    const std::uint64_t word = Next();
    std::memcpy(bytes.data() + i, &word, bytes.size() - i);
}

std::vector<std::uint8_t> ContentSource::Mixed(std::size_t size) {
    std::vector<std::uint8_t> out;
    out.reserve(size);
    while (out.size() < size) {
        // The last run is cut to the space left, so the result has exactly size bytes.
        const std::size_t run =
            std::min<std::size_t>(size - out.size(), static_cast<std::size_t>(Between(64, 8192)));
        if (Next() % kRandomRunOneIn == 0) {
            const std::size_t start = out.size();
            out.resize(start + run);
            FillRandom(std::span(out).subspan(start));
        } else {
            AppendText(out, run);
        }
    }
    return out;
}

void ContentSource::AppendText(std::vector<std::uint8_t>& out, std::size_t size) {
    const std::size_t end = out.size() + size;
    while (out.size() < end) {
        // One draw settles the whole step through different bits: the low five choose the word,
        // bits 8 to 10 make one word in eight a number, and the top 24 supply that number, at most
        // 16777215, which fits the buffer.
        const std::uint64_t pick = Next();
        std::string_view word = kWords[pick % kWords.size()];
        std::array<char, 24> number{};
        if ((pick >> 8) % 8 == 0) {
            // Numbers keep the text from repeating too neatly.
            const auto length = static_cast<std::size_t>(std::snprintf(
                number.data(), number.size(), "%u", static_cast<unsigned>(pick >> 40)));
            word = std::string_view(number.data(), length);
        }
        const char separator = (pick >> 16) % 12 == 0 ? '\n' : ((pick >> 20) % 9 == 0 ? ',' : ' ');
        for (const char c : word) {
            // Stops even in mid-word, so exactly size bytes are appended.
            if (out.size() == end) return;
            out.push_back(static_cast<std::uint8_t>(c));
        }
        if (out.size() < end) out.push_back(static_cast<std::uint8_t>(separator));
    }
}

}  // namespace kelvaro::bench
