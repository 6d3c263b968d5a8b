#include "engine/salvage/deflate_salvage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/salvage/changed_bit.h"
#include "tests/support/salvage_corpus.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Text, CSV and log lines made of words from a fixed vocabulary; no '?' in
// them, so that a placeholder can never pass for a byte of the data.
enum class Content { Text, Csv, Log };

std::string MakeContent(Content content, std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::vector<std::string> words;
    for (int i = 0; i < 4000; ++i) {
        std::string word;
        const std::size_t length = 2 + pick(9);
        for (std::size_t j = 0; j < length; ++j) word += static_cast<char>('a' + pick(26));
        words.push_back(word);
    }
    std::string out;
    for (std::uint64_t line = 0; out.size() < size; ++line) {
        switch (content) {
            case Content::Text:
                for (std::size_t n = 5 + pick(15); n > 0; --n)
                    out += words[pick(words.size())] + ' ';
                out += ".\n";
                break;
            case Content::Csv:
                out += std::to_string(line) + ',' + words[pick(words.size())] + ',' +
                       std::to_string(pick(100000)) + '.' + std::to_string(pick(100)) + ',' +
                       words[pick(300)] + "\n";
                break;
            case Content::Log:
                out += "2024-03-" + std::to_string(10 + line / 90000 % 20) +
                       " 12:" + std::to_string(10 + line / 600 % 50) + ':' +
                       std::to_string(10 + pick(50)) + (pick(10) == 0 ? " WARN " : " INFO ") +
                       "worker-" + std::to_string(pick(8)) + ": " + words[pick(200)] + ' ' +
                       words[pick(words.size())] + " took " + std::to_string(pick(5000)) + " ms\n";
                break;
        }
    }
    out.resize(size);
    return out;
}

// One stretch of an entry, deflated with its own parameters in the same
// stream (a change of parameters ends the block before it).
struct Part {
    std::string data;
    int level = 6;
    int strategy = Z_DEFAULT_STRATEGY;
};

Bytes DeflateParts(const std::vector<Part>& parts) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, parts.front().level, Z_DEFLATED, -MAX_WBITS, 8,
                           parts.front().strategy),
              Z_OK);
    Bytes out(deflateBound(&stream, 64) + 1024);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            stream.next_out = out.data() + stream.total_out;
            stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
            EXPECT_EQ(deflate(&stream, Z_BLOCK), Z_OK);
            EXPECT_EQ(deflateParams(&stream, parts[i].level, parts[i].strategy), Z_OK);
        }
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(parts[i].data.data()));
        stream.avail_in = static_cast<uInt>(parts[i].data.size());
        out.resize(stream.total_out + deflateBound(&stream, stream.avail_in) + 1024);
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        EXPECT_EQ(deflate(&stream, i + 1 == parts.size() ? Z_FINISH : Z_NO_FLUSH),
                  i + 1 == parts.size() ? Z_STREAM_END : Z_OK);
    }
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

struct CollectingSink final : SalvageSink {
    void Write(std::span<const std::uint8_t> bytes) override {
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    std::string data;
};

struct Salvaged {
    SalvageReport report;
    std::string output;
};

// knownDamaged: what a CRC-32 that does not match tells the caller.
Salvaged Salvage(const Bytes& compressed, std::optional<std::uint64_t> size,
                 bool knownDamaged = true) {
    MemorySource source(compressed);
    CollectingSink sink;
    SalvageReport report =
        SalvageDeflate(source, {.uncompressedSize = size, .knownDamaged = knownDamaged}, sink);
    return {std::move(report), std::move(sink.data)};
}

// Bytes of the output outside every damaged range that are neither
// placeholders nor equal to the original at the same offset (outputs from
// offset on; the ranges are the output's own).
std::size_t WrongBytes(const std::string& output, const std::string& original,
                       const std::vector<DamagedRange>& ranges = {}, std::size_t offset = 0) {
    const auto marked = [&](std::size_t at) {
        return std::ranges::any_of(ranges, [&](const DamagedRange& range) {
            return at >= range.outputBegin && at < range.outputEnd;
        });
    };
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (output[i] != '?' && (i >= original.size() || output[i] != original[i]) &&
            !marked(i + offset)) {
            ++wrong;
        }
    }
    return wrong;
}

std::size_t WrongBytes(const Salvaged& result, const std::string& original) {
    return WrongBytes(result.output, original, result.report.damagedRanges);
}

void ExpectCountsAddUp(const SalvageReport& report, const std::string& output) {
    EXPECT_EQ(report.bytesWritten, output.size());
    EXPECT_EQ(report.decodedBeforeDamage + report.recoveredAfterDamage + report.placeholders +
                  report.unconfirmed,
              report.bytesWritten);
}

enum class Damage { BitFlip, Zero4K, Zero64K };

void Zero(Bytes& bytes, std::size_t at, std::size_t count) {
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), count, std::uint8_t{0});
}

void Apply(Damage damage, Bytes& bytes, std::size_t at) {
    switch (damage) {
        case Damage::BitFlip:
            bytes[at] ^= 0x10;
            break;
        case Damage::Zero4K:
            Zero(bytes, at, 4096);
            break;
        case Damage::Zero64K:
            Zero(bytes, at, 65536);
            break;
    }
}

struct DamageCase {
    Content content;
    int level;
    Damage damage;
    double at;  // share of the compressed data before the damage
};

class SalvageOfDamage : public ::testing::TestWithParam<DamageCase> {};

// Every kind of damage, in every kind of content, at every level: the entry
// is written at its size, the counts of its report add up, no byte outside
// the placeholders is wrong, and bytes after the damage are recovered.
TEST_P(SalvageOfDamage, RecoversWhatFollowsWithoutWrongBytes) {
    const DamageCase& c = GetParam();
    const std::string original =
        MakeContent(c.content, 1536 * 1024 + static_cast<std::size_t>(c.level) * 1000,
                    static_cast<std::uint32_t>(c.level));
    Bytes compressed = DeflateParts({{original, c.level}});
    const auto at = static_cast<std::size_t>(static_cast<double>(compressed.size()) * c.at);
    Apply(c.damage, compressed, at);

    const Salvaged result = Salvage(compressed, original.size());
    ExpectCountsAddUp(result.report, result.output);
    if (!result.report.damageFound) {
        // Damage that decodes as sound data and that nothing in the stream
        // places: all of it is kept, as zlib decodes it.
        EXPECT_EQ(c.damage, Damage::BitFlip);
        EXPECT_GT(result.report.decodedBeforeDamage, original.size() / 2);
        return;
    }
    ASSERT_TRUE(result.report.positionsKnown);
    EXPECT_EQ(WrongBytes(result, original), 0u);
    ASSERT_EQ(result.report.damagedRanges.size(), 1u);
    const DamagedRange& range = result.report.damagedRanges[0];
    EXPECT_LE(range.compressedBegin, at);
    EXPECT_GE(range.compressedEnd, at);
    EXPECT_EQ(result.output.size(), original.size());
    EXPECT_GT(result.report.recoveredAfterDamage, 0u);
}

std::vector<DamageCase> AllDamageCases() {
    std::vector<DamageCase> cases;
    for (Content content : {Content::Text, Content::Csv, Content::Log}) {
        for (int level : {1, 6, 9}) {
            for (Damage damage : {Damage::BitFlip, Damage::Zero4K, Damage::Zero64K}) {
                for (double at : {0.3, 0.7}) cases.push_back({content, level, damage, at});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Entries, SalvageOfDamage, ::testing::ValuesIn(AllDamageCases()));

// A 4 KiB hole inside a block of text: the block's end after the hole is
// decoded with its own codes, and at least 95% of the text lands correct.
TEST(Salvage, TextAfterHoleInsideBlockIsAlmostAllRecovered) {
    const std::string original = MakeContent(Content::Text, 1536 * 1024, 6);
    Bytes compressed = DeflateParts({{original, 6}});
    const std::size_t hole = compressed.size() * 7 / 10;
    ASSERT_NE(compressed[hole - 1], 0);  // the zeros begin exactly at the hole
    const Bytes beforeHole(compressed.begin(),
                           compressed.begin() + static_cast<std::ptrdiff_t>(hole));
    Apply(Damage::Zero4K, compressed, hole);
    const Salvaged result = Salvage(compressed, original.size());
    // The stretch of zeros shows where the damage begins: every symbol that
    // ended before it is kept, as many bytes as zlib makes of the data cut there.
    EXPECT_EQ(result.report.decodedBeforeDamage,
              test::PlainDecode(beforeHole, original.size()).size());
    ASSERT_TRUE(result.report.positionsKnown);
    EXPECT_EQ(WrongBytes(result, original), 0u);
    ASSERT_EQ(result.report.damagedRanges.size(), 1u);
    // The hole stands for far fewer bytes than the rest of its block.
    const DamagedRange& range = result.report.damagedRanges[0];
    EXPECT_LT(range.compressedEnd - range.compressedBegin, 4096u + 64u);
    EXPECT_GE(result.report.decodedBeforeDamage + result.report.recoveredAfterDamage,
              original.size() * 95 / 100);
}

TEST(Salvage, SoundStreamIsWrittenWholeAndReportsNoDamage) {
    const std::string original = MakeContent(Content::Text, 300000, 7);
    const Salvaged result = Salvage(DeflateParts({{original}}), original.size(), false);
    EXPECT_FALSE(result.report.damageFound);
    EXPECT_EQ(result.output, original);
    EXPECT_EQ(result.report.decodedBeforeDamage, original.size());
    EXPECT_TRUE(result.report.damagedRanges.empty());
}

// A first stretch of a single block, zeroed in its middle, then a second
// stretch deflated with other parameters: all that can be recovered after
// the damage comes from the blocks of the second stretch, which the search
// must find.
Salvaged SalvageSecondStretch(const std::string& first, const Part& second) {
    Bytes compressed = DeflateParts({{first}, second});
    Zero(compressed, 2000, 300);
    return Salvage(compressed, first.size() + second.data.size());
}

TEST(Salvage, FindsStoredBlockAfterDamage) {
    const std::string first = MakeContent(Content::Text, 20000, 1);
    const Part second{MakeContent(Content::Log, 150000, 2), 0};
    const Salvaged result = SalvageSecondStretch(first, second);
    ASSERT_TRUE(result.report.damageFound);
    ASSERT_TRUE(result.report.positionsKnown);
    // Stored blocks copy nothing from the unknown window: all of them is known.
    EXPECT_EQ(result.report.recoveredAfterDamage, second.data.size());
    EXPECT_EQ(result.output.substr(first.size()), second.data);
    EXPECT_EQ(WrongBytes(result, first + second.data), 0u);
    ExpectCountsAddUp(result.report, result.output);
}

TEST(Salvage, FindsFixedHuffmanBlockAfterDamage) {
    const std::string first = MakeContent(Content::Text, 20000, 3);
    const Part second{MakeContent(Content::Text, 400000, 3), 6, Z_FIXED};
    const Salvaged result = SalvageSecondStretch(first, second);
    ASSERT_TRUE(result.report.damageFound);
    ASSERT_TRUE(result.report.positionsKnown);
    EXPECT_EQ(WrongBytes(result, first + second.data), 0u);
    // The fixed-Huffman block that the search falls into is lost with the
    // damage (where it began cannot be known); the blocks after it are
    // recovered.
    EXPECT_GT(result.report.recoveredAfterDamage, second.data.size() / 2);
    EXPECT_LE(result.report.recoveredAfterDamage, second.data.size());
    ExpectCountsAddUp(result.report, result.output);
}

TEST(Salvage, DamageInTheLastBlockEndsTheFileAfterItsSoundStart) {
    const std::string original = MakeContent(Content::Csv, 30000, 4);
    Bytes compressed = DeflateParts({{original}});
    Zero(compressed, compressed.size() / 2, 200);
    const Salvaged result = Salvage(compressed, original.size());
    ASSERT_TRUE(result.report.damageFound);
    EXPECT_EQ(result.report.recoveredAfterDamage, 0u);
    EXPECT_EQ(result.report.placeholders, 0u);
    EXPECT_GT(result.report.decodedBeforeDamage, 0u);
    // After the sound start, the file holds what the stream decoded before
    // salvage stopped trusting it, as a plain decoding does: unconfirmed, in
    // the damaged range that runs to the end.
    const std::size_t sound = result.report.decodedBeforeDamage;
    EXPECT_TRUE(result.output.substr(0, sound) == original.substr(0, sound));
    EXPECT_GT(result.report.unconfirmed, 0u);
    EXPECT_EQ(result.output.size(), sound + result.report.unconfirmed);
    const Bytes plain = test::PlainDecode(compressed, original.size());
    EXPECT_TRUE(std::string(plain.begin(), plain.end()).starts_with(result.output));
    ASSERT_EQ(result.report.damagedRanges.size(), 1u);
    EXPECT_EQ(result.report.damagedRanges[0].outputBegin, sound);
    EXPECT_EQ(result.report.damagedRanges[0].outputEnd, original.size());
    EXPECT_EQ(result.report.damagedRanges[0].compressedEnd, compressed.size());
}

// The bytes after the last damage, without placeholders, are the original's
// last bytes in order.
void ExpectTailInOrder(const Salvaged& result, const std::string& original) {
    ASSERT_FALSE(result.report.damagedRanges.empty());
    const std::string tail = result.output.substr(result.report.damagedRanges.back().outputEnd);
    ASSERT_GT(tail.size(), 0u);
    ASSERT_LE(tail.size(), original.size());
    EXPECT_EQ(WrongBytes(tail, original.substr(original.size() - tail.size())), 0u);
}

TEST(Salvage, BytesFollowInOrderWhenTheirPositionsCannotBeKnown) {
    const std::string original = MakeContent(Content::Text, 1024 * 1024, 5);
    Bytes compressed = DeflateParts({{original}});
    Bytes twice = compressed;
    Apply(Damage::Zero4K, twice, twice.size() * 3 / 10);
    Apply(Damage::Zero4K, twice, twice.size() * 7 / 10);
    const Salvaged twoGaps = Salvage(twice, original.size());
    EXPECT_FALSE(twoGaps.report.positionsKnown);
    EXPECT_EQ(twoGaps.report.damagedRanges.size(), 2u);
    ExpectTailInOrder(twoGaps, original);

    Apply(Damage::Zero4K, compressed, compressed.size() / 2);
    const Salvaged sizeUnknown = Salvage(compressed, std::nullopt);
    EXPECT_FALSE(sizeUnknown.report.positionsKnown);
    EXPECT_EQ(sizeUnknown.report.damagedRanges.size(), 1u);
    ExpectTailInOrder(sizeUnknown, original);
    ExpectCountsAddUp(sizeUnknown.report, sizeUnknown.output);
}

// What zlib decodes the whole stream to, or nothing when it fails.
std::optional<std::string> CleanDecode(const Bytes& compressed, std::size_t limit) {
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
    std::string out(limit, '\0');
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    if (result != Z_STREAM_END) return std::nullopt;
    return out;
}

// Blocks that flushes ended, each with its own symbol count: nothing tells
// where a flipped bit lies, so no flip that zlib decodes cleanly is placed,
// and the entry is written as zlib decodes it.
TEST(Salvage, FlipsAmongBlocksOfUnequalCountsAreNotPlaced) {
    std::vector<Part> parts;
    std::string original;
    for (std::uint32_t i = 0; i < 12; ++i) {
        parts.push_back({MakeContent(Content::Text, 15000 + i * 1500, i), 6});
        original += parts.back().data;
    }
    const Bytes compressed = DeflateParts(parts);
    int cleanFlips = 0;
    for (std::size_t at = compressed.size() / 3; at < compressed.size() && cleanFlips < 8;
         at += 997) {
        Bytes flipped = compressed;
        Apply(Damage::BitFlip, flipped, at);
        const std::optional<std::string> decoded = CleanDecode(flipped, original.size() * 2);
        if (!decoded || *decoded == original) continue;
        ++cleanFlips;
        const Salvaged result = Salvage(flipped, original.size());
        EXPECT_FALSE(result.report.damageFound) << "flip at " << at;
        EXPECT_EQ(result.output, *decoded) << "flip at " << at;
    }
    EXPECT_EQ(cleanFlips, 8);
}

// The bytes that zlib decodes soundly from the stream cut at byte `at`.
std::size_t SoundStartBefore(const Bytes& compressed, std::size_t at, const std::string& original) {
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
    std::string out(original.size(), '\0');
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(at);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    inflate(&stream, Z_SYNC_FLUSH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return static_cast<std::size_t>(
        std::mismatch(out.begin(), out.end(), original.begin()).first - out.begin());
}

// Zeroed bytes that zlib decodes without an error into a block of the wrong
// symbol count: the damage is placed at the zeros, not over the whole block;
// the block's symbols before them are kept, as zlib alone keeps them, and its
// symbols after them are found again.
TEST(Salvage, ZeroedBytesThatDecodeCleanlyAreDamageWhereTheyStand) {
    const std::string original = MakeContent(Content::Text, 1024 * 1024, 8);
    const Bytes compressed = DeflateParts({{original}});
    int placed = 0;
    for (std::size_t at = compressed.size() / 3; at < compressed.size() && placed < 4;
         at += 4999) {
        Bytes zeroed = compressed;
        Zero(zeroed, at, 8);
        const std::optional<std::string> decoded = CleanDecode(zeroed, original.size() * 2);
        if (!decoded || *decoded == original) continue;
        const Salvaged result = Salvage(zeroed, original.size());
        if (!result.report.damageFound) continue;  // no block's count gave it away
        ++placed;
        EXPECT_EQ(WrongBytes(result, original), 0u) << "zeros at " << at;
        EXPECT_GE(result.report.decodedBeforeDamage, SoundStartBefore(zeroed, at, original))
            << "zeros at " << at;
        EXPECT_LT(result.report.placeholders, 4096u) << "zeros at " << at;
        ExpectCountsAddUp(result.report, result.output);
    }
    EXPECT_EQ(placed, 4);
}

// Random bytes declared as deflated: the search walks every bit and ends;
// nothing is recovered from them, and nothing is made up either.
TEST(Salvage, RandomBytesAreAllDamage) {
    const std::string random = test::RandomBytes(2 * 1024 * 1024, 9);
    const Bytes compressed(random.begin(), random.end());
    const Salvaged result = Salvage(compressed, 4 * 1024 * 1024);
    ASSERT_TRUE(result.report.damageFound);
    EXPECT_FALSE(result.report.searchCut);
    EXPECT_EQ(result.report.decodedBeforeDamage, 0u);
    EXPECT_EQ(result.report.recoveredAfterDamage, 0u);
    ASSERT_EQ(result.report.damagedRanges.size(), 1u);
    EXPECT_EQ(result.report.damagedRanges[0].compressedBegin, 0u);
}

SalvageOptions Checked(const ExpectedOutput& check) {
    return {.uncompressedSize = check.size, .crc32 = check.crc32};
}

ExpectedOutput CheckOf(const std::string& original) {
    return {static_cast<std::uint32_t>(
                crc32_z(0, reinterpret_cast<const Bytef*>(original.data()), original.size())),
            original.size()};
}

// One flipped bit that either fails zlib's decoding or leaves a block with a
// symbol count unlike the others: the search finds that very bit against the
// entry's CRC-32 and size, and the entry is written whole, with no
// placeholder. Limits generous enough that only the search's logic decides.
TEST(ChangedBit, FlippedBitIsFoundAndUndone) {
    const std::string original = MakeContent(Content::Text, 1024 * 1024, 21);
    const Bytes compressed = DeflateParts({{original}});
    const ExpectedOutput check = CheckOf(original);
    // Bytes of the first block's header, where a flip mostly fails the
    // decoding, then bytes all over the stream.
    std::vector<std::size_t> flips = {3, 9, 17};
    for (std::size_t at = compressed.size() / 5; flips.size() < 9; at += 3001) flips.push_back(at);
    int failing = 0;
    int miscounted = 0;
    int corrected = 0;
    for (const std::size_t at : flips) {
        Bytes flipped = compressed;
        Apply(Damage::BitFlip, flipped, at);
        MemorySource source(flipped);
        const SalvagePlan plan =
            PlanSalvage(source, {.knownDamaged = true, .uncompressedSize = original.size()});
        if (!plan.damageFound) continue;  // a flip nothing places
        const bool fails = !CleanDecode(flipped, original.size() * 2);
        (fails ? failing : miscounted) += 1;
        const std::optional<ChangedBit> found =
            FindChangedBit(source, plan, kDeflate, check, {100000, std::chrono::minutes(2)});
        ASSERT_TRUE(found) << "flip at " << at;
        EXPECT_EQ(found->bit, at * 8 + 4);
        EXPECT_LE(found->outputBefore, original.size());

        CollectingSink sink;
        const SalvageReport report = WriteSalvaged(source, plan, Checked(check), sink);
        // The default limits may run out on a loaded machine, not on all.
        if (!report.bitCorrected) continue;
        ++corrected;
        EXPECT_EQ(sink.data, original) << "flip at " << at;
        EXPECT_EQ(report.placeholders, 0u);
        ASSERT_EQ(report.damagedRanges.size(), 1u);
        EXPECT_EQ(report.damagedRanges[0].compressedBegin, at);
        ExpectCountsAddUp(report, sink.data);
    }
    EXPECT_GE(failing, 1);
    EXPECT_GE(miscounted, 1);
    EXPECT_GE(corrected, 1);
}

// Two flipped bits are not one: no single change matches the CRC-32, and the
// damage is salvaged with placeholders as before. A search out of tries
// finds nothing either.
TEST(ChangedBit, NothingIsFoundWhereOneBitDoesNotUndoTheDamage) {
    const std::string original = MakeContent(Content::Csv, 512 * 1024, 22);
    const Bytes compressed = DeflateParts({{original}});
    const ExpectedOutput check = CheckOf(original);
    int searched = 0;
    for (std::size_t at = compressed.size() / 4; at < compressed.size() && searched < 3;
         at += 2003) {
        Bytes once = compressed;
        Apply(Damage::BitFlip, once, at);
        MemorySource onceSource(once);
        const SalvagePlan oncePlan =
            PlanSalvage(onceSource, {.knownDamaged = true, .uncompressedSize = original.size()});
        if (!oncePlan.damageFound) continue;
        EXPECT_FALSE(FindChangedBit(onceSource, oncePlan, kDeflate, check, {0}))
            << "flip at " << at;

        Bytes twice = once;
        twice[at + 40] ^= 0x01;
        MemorySource twiceSource(twice);
        const SalvagePlan twicePlan =
            PlanSalvage(twiceSource, {.knownDamaged = true, .uncompressedSize = original.size()});
        if (!twicePlan.damageFound) continue;
        ++searched;
        EXPECT_FALSE(FindChangedBit(twiceSource, twicePlan, kDeflate, check,
                                    {100000, std::chrono::minutes(2)}))
            << "flips at " << at;
        CollectingSink sink;
        const SalvageReport report = WriteSalvaged(twiceSource, twicePlan, Checked(check), sink);
        EXPECT_FALSE(report.bitCorrected);
        EXPECT_NE(sink.data, original);
    }
    EXPECT_EQ(searched, 3);
}

}  // namespace
}  // namespace kelvaro
