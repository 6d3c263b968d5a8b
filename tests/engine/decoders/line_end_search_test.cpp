// The search for the CR bytes a text-mode transfer took out of an entry's
// data: only the CRC-32 and size decide, and a budget ends it.
#include "engine/decoders/line_end_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/salvage_fixture.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

struct Damaged {
    std::vector<std::uint8_t> data;       // with the CRs out
    std::vector<std::size_t> lostBefore;  // where they were, in data
    LineEndTarget target;
};

// The entry's data as the archive held it, with the CR of every CR LF pair
// taken out.
Damaged WithoutReturns(const std::string& content, const std::string& stored, bool deflated) {
    Damaged damaged;
    damaged.target = {deflated, test::Crc32(content), content.size(), stored.size()};
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') {
            damaged.lostBefore.push_back(damaged.data.size());
            continue;
        }
        damaged.data.push_back(static_cast<std::uint8_t>(stored[i]));
    }
    return damaged;
}

// Noise, which deflate stores, and text, which it codes: the seed is the first
// whose compressed data holds that many CR LF pairs.
std::string ContentWithPairs(std::size_t pairs, bool text) {
    for (std::uint32_t seed = 1;; ++seed) {
        std::string content = text ? test::WordLines(60000, seed) + test::RandomBytes(3000, seed) +
                                         test::WordLines(60000, seed + 1)
                                   : test::RandomBytes(120000, seed);
        std::size_t found = 0;
        const std::string stored = test::RawDeflate(content);
        for (std::size_t i = 0; i + 1 < stored.size(); ++i) {
            if (stored[i] == '\r' && stored[i + 1] == '\n') ++found;
        }
        if (found == pairs) return content;
    }
}

// A coded stream falls back into step soon after a lost byte, and mostly
// ends where its data does: the decoder's failure tells where the loss is
// only now and then, so several losses in one entry are found only when it
// does, or when the budget allows trying their pairs.
TEST(LineEndSearch, FindsTheReturnsDeflatedDataLost) {
    for (const auto& [pairs, text] : {std::pair{1, false}, {1, true}, {2, true}}) {
        SCOPED_TRACE(std::to_string(pairs) + (text ? " in coded text" : " in stored noise"));
        const std::string content = ContentWithPairs(static_cast<std::size_t>(pairs), text);
        const Damaged damaged = WithoutReturns(content, test::RawDeflate(content), true);
        const LineEndSearch search = FindLostCarriageReturns(damaged.data, damaged.target, {});
        ASSERT_TRUE(search.restoredBefore);
        EXPECT_EQ(*search.restoredBefore, damaged.lostBefore);
    }
}

// Noise, which deflate keeps in stored blocks, with a CR LF pair in three of
// them: where decoding fails tells the blocks, the CRC-32 the places in them.
TEST(LineEndSearch, FindsTheReturnsLostFromSeveralStoredBlocks) {
    std::string content = test::RandomBytes(120000, 21);
    std::replace(content.begin(), content.end(), '\r', 'x');
    for (const std::size_t at : {10000u, 60000u, 110000u}) content.replace(at, 2, "\r\n");
    const Damaged damaged = WithoutReturns(content, test::RawDeflate(content), true);
    ASSERT_EQ(damaged.lostBefore.size(), 3u);
    const LineEndSearch search = FindLostCarriageReturns(damaged.data, damaged.target, {});
    ASSERT_TRUE(search.restoredBefore);
    EXPECT_EQ(*search.restoredBefore, damaged.lostBefore);
}

TEST(LineEndSearch, FindsTheReturnsOfStoredData) {
    // Every line end of a text, a single pair in noise, and two pairs far
    // apart in noise with some eight hundred LF bytes: more pairs of them
    // than the budget has tries.
    std::string noise = test::RandomBytes(5000, 9);
    noise.replace(3000, 2, "\r\n");
    std::string twoPairs = test::RandomBytes(200000, 10);
    std::replace(twoPairs.begin(), twoPairs.end(), '\r', 'x');
    twoPairs.replace(3000, 2, "\r\n");
    twoPairs.replace(150000, 2, "\r\n");
    for (const std::string& content : {test::WordLines(3000, 4), noise, twoPairs}) {
        std::string windows;
        for (const char c : content) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
        const std::string& stored = content.find('\r') != std::string::npos ? content : windows;
        const Damaged damaged = WithoutReturns(stored, stored, false);
        const LineEndSearch search = FindLostCarriageReturns(damaged.data, damaged.target, {});
        ASSERT_TRUE(search.restoredBefore);
        EXPECT_EQ(*search.restoredBefore, damaged.lostBefore);
    }
}

TEST(LineEndSearch, GivesUpWithoutProofOrBudget) {
    const std::string content = ContentWithPairs(2, true);
    const Damaged damaged = WithoutReturns(content, test::RawDeflate(content), true);
    LineEndBudget small;
    small.tries = 20;
    EXPECT_FALSE(FindLostCarriageReturns(damaged.data, damaged.target, small).restoredBefore);
    // A CRC-32 that nothing matches: every choice is tried and none taken.
    LineEndTarget wrong = damaged.target;
    wrong.crc32 ^= 1;
    const LineEndSearch search = FindLostCarriageReturns(damaged.data, wrong, {});
    EXPECT_FALSE(search.restoredBefore);
    EXPECT_GT(search.tries, 1u);
    // Data no shorter than its size lost nothing.
    EXPECT_EQ(FindLostCarriageReturns(damaged.data, {true, 0, 0, damaged.data.size()}, {}).tries,
              0u);
}

}  // namespace
}  // namespace kelvaro
