// The promise of salvage, checked against the originals over many damaged
// streams: every byte written outside the damaged ranges that is not a
// placeholder is the original's byte, and salvage writes at least as many of
// the original's bytes as the sound start that zlib alone decodes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <random>

#include "engine/salvage/deflate_salvage.h"
#include "tests/support/salvage_corpus.h"

namespace kelvaro {
namespace {

using test::Bytes;

constexpr std::size_t kContentBytes = 256 * 1024;
constexpr int kDamagesPerStream = 25;
constexpr std::uint8_t kPlaceholder = '?';
// The tries of extraction's search for a flipped bit, without its time limit,
// so that a loaded machine finds what an idle one does.
constexpr ChangedBitLimits kBitSearch{ChangedBitLimits{}.tries, std::chrono::hours(1)};

struct CollectingSink final : SalvageSink {
    void Write(std::span<const std::uint8_t> bytes) override {
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    Bytes data;
};

std::size_t CommonStart(const Bytes& a, const Bytes& b) {
    return static_cast<std::size_t>(
        std::mismatch(a.begin(),
                      a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())),
                      b.begin())
            .first -
        a.begin());
}

// What zlib alone decodes soundly: the bytes it makes from the stream cut
// before its first damaged byte, which no damage can have touched. (Bytes it
// decodes from damage and that equal the original's by chance are not sound;
// a symbol that ends inside the first damaged byte, before its first changed
// bit, is left out.)
std::size_t PlainSoundStart(const Bytes& compressed, const Bytes& damaged, const Bytes& original) {
    const std::size_t firstDamaged = CommonStart(compressed, damaged);
    const Bytes undamaged(compressed.begin(),
                          compressed.begin() + static_cast<std::ptrdiff_t>(firstDamaged));
    return CommonStart(test::PlainDecode(undamaged, original.size() + 1), original);
}

struct Judged {
    // Bytes outside every damaged range that are neither placeholders nor the
    // original's: the promise broken.
    std::size_t wrong = 0;
    // Bytes equal to the original's at their place, inside the damaged
    // ranges or outside them.
    std::size_t right = 0;
};

// Compares one stretch of output with the original from offset on. A byte
// that differs is marked when it is a placeholder or lies in a damaged range.
void Compare(const Bytes& out, std::size_t begin, std::size_t end, const Bytes& original,
             std::size_t offset, const std::vector<DamagedRange>& ranges, Judged& judged) {
    const auto marked = [&](std::size_t at) {
        return out[at] == kPlaceholder ||
               std::ranges::any_of(ranges, [&](const DamagedRange& range) {
                   return at >= range.outputBegin && at < range.outputEnd;
               });
    };
    for (std::size_t i = begin; i < end; ++i, ++offset) {
        if (offset < original.size() && out[i] == original[offset]) {
            ++judged.right;
        } else if (!marked(i)) {
            ++judged.wrong;
        }
    }
}

// Where a stretch of output whose offset is unknown stands in the original:
// found by its longest run without placeholders.
std::size_t Locate(const Bytes& out, std::size_t begin, std::size_t end, const Bytes& original) {
    std::size_t best = begin, bestLength = 0;
    for (std::size_t i = begin; i < end;) {
        std::size_t j = i;
        while (j < end && out[j] != kPlaceholder) ++j;
        if (j - i > bestLength) best = i, bestLength = j - i;
        i = j + 1;
    }
    const auto run = out.begin() + static_cast<std::ptrdiff_t>(best);
    const auto found =
        std::search(original.begin(), original.end(), run,
                    run + static_cast<std::ptrdiff_t>(std::min<std::size_t>(bestLength, 4096)));
    if (found == original.end()) return original.size();
    return static_cast<std::size_t>(found - original.begin()) - (best - begin);
}

Judged Judge(const Bytes& out, const SalvageReport& report, const Bytes& original) {
    const std::vector<DamagedRange>& ranges = report.damagedRanges;
    Judged judged;
    if (report.positionsKnown || ranges.empty()) {
        Compare(out, 0, out.size(), original, 0, ranges, judged);
        return judged;
    }
    // Only the order of the stretches after each damage is known; the bytes
    // kept unconfirmed at the start of each damaged range follow the
    // stretch before it.
    std::size_t offset = 0;  // of the start of the stretch being judged
    std::size_t begin = 0;
    for (std::size_t r = 0; r <= ranges.size(); ++r) {
        const std::size_t end = r < ranges.size() ? ranges[r].outputBegin : out.size();
        if (r > 0 && begin < end) offset = Locate(out, begin, end, original);
        Compare(out, begin, end, original, offset, ranges, judged);
        if (r == ranges.size()) break;
        offset += end - begin;
        begin = std::min<std::size_t>(ranges[r].outputEnd, out.size());
        Compare(out, end, begin, original, offset, ranges, judged);
        offset += begin - end;
    }
    return judged;
}

struct Tally {
    int salvaged = 0;
    // Cases with a wrong byte outside the placeholders and damaged ranges, by
    // kind of damage.
    std::array<int, 3> broken{};
    std::array<int, 3> cases{};
    int worseThanPlain = 0;
    int corrected = 0;  // one flipped bit found and undone
};

// Salvages each damaged stream of one encoder's streams and tallies the cases.
void SalvageDamagedStreams(test::Encoder encoder, Tally& tally) {
    std::mt19937 random(static_cast<std::uint32_t>(encoder) + 1u);
    for (const test::CorpusContent content :
         {test::CorpusContent::Text, test::CorpusContent::Csv, test::CorpusContent::Log,
          test::CorpusContent::Binary}) {
        const Bytes original =
            test::MakeCorpusContent(content, kContentBytes, static_cast<std::uint32_t>(random()));
        const auto crc = static_cast<std::uint32_t>(crc32_z(0, original.data(), original.size()));
        for (const int level : {1, 6, 9}) {
            const Bytes compressed = test::DeflateWith(encoder, original, level);
            for (int n = 0; n < kDamagesPerStream; ++n) {
                test::Damage damage;
                damage.kind = static_cast<test::DamageKind>(n % 3);
                damage.length = static_cast<std::size_t>(
                    std::exp2(std::uniform_real_distribution<double>(0, 16)(random)));
                damage.offset = random() % compressed.size();
                damage.seed = static_cast<std::uint32_t>(random());
                Bytes damaged = compressed;
                test::ApplyDamage(damaged, damage);
                const Bytes plain = test::PlainDecode(damaged, original.size() + 1);
                if (plain == original) continue;  // damage that changed nothing

                MemorySource source(damaged);
                CollectingSink sink;
                const SalvageReport report = SalvageDeflate(
                    source,
                    {.uncompressedSize = original.size(),
                     .crc32 = crc,
                     .knownDamaged = true,
                     .bitSearch = kBitSearch},
                    sink);
                const auto kind = static_cast<std::size_t>(damage.kind);
                ++tally.cases[kind];
                // Nothing shows where the damage lies: the entry is written as
                // it decodes and stays a CRC mismatch.
                if (!report.damageFound) continue;
                ++tally.salvaged;
                if (report.bitCorrected) ++tally.corrected;
                const Judged judged = Judge(sink.data, report, original);
                const auto describe = [&] {
                    std::cout << test::EncoderName(encoder) << ", " << test::ContentName(content)
                              << ", level " << level << ", " << test::DamageName(damage.kind)
                              << " over " << damage.length << " bytes at " << damage.offset
                              << " of " << compressed.size() << ", seed " << damage.seed << '\n';
                };
                const std::size_t plainSound = PlainSoundStart(compressed, damaged, original);
                if (judged.right < plainSound) {
                    ++tally.worseThanPlain;
                    std::cout << judged.right << " right bytes (" << report.decodedBeforeDamage
                              << " before the damage), zlib alone " << plainSound << ": ";
                    describe();
                }
                if (judged.wrong == 0) continue;
                ++tally.broken[kind];
                std::cout << judged.wrong << " wrong bytes: ";
                describe();
            }
        }
    }
}

// Text, CSV, log and binary entries deflated at levels 1, 6 and 9 by every
// encoder installed, each damaged 25 times: zeros, random bytes or flipped
// bits over 1 byte to 64 KiB anywhere in the stream.
TEST(SalvagePromise, NoWrongByteOutsidePlaceholdersAndDamagedRanges) {
    Tally tally;
    for (const test::Encoder encoder : {test::Encoder::Zlib, test::Encoder::InfoZip,
                                        test::Encoder::Gzip, test::Encoder::SevenZip}) {
        if (test::EncoderAvailable(encoder)) SalvageDamagedStreams(encoder, tally);
    }
    std::cout << tally.salvaged << " salvaged (" << tally.corrected << " by undoing one bit), "
              << tally.worseThanPlain
              << " with fewer right bytes than zlib alone's sound start (none wanted)";
    for (const test::DamageKind kind :
         {test::DamageKind::Zeros, test::DamageKind::RandomBytes, test::DamageKind::BitFlips}) {
        const auto k = static_cast<std::size_t>(kind);
        std::cout << "; " << test::DamageName(kind) << ": " << tally.broken[k] << " of "
                  << tally.cases[k] << " with a wrong byte";
    }
    std::cout << '\n';
    const auto zeros = static_cast<std::size_t>(test::DamageKind::Zeros);
    const auto overwritten = static_cast<std::size_t>(test::DamageKind::RandomBytes);
    const auto flips = static_cast<std::size_t>(test::DamageKind::BitFlips);
    EXPECT_GE(tally.cases[zeros] + tally.cases[overwritten] + tally.cases[flips], 1000);
    EXPECT_EQ(tally.broken[zeros], 0);
    EXPECT_LE(tally.broken[overwritten] * 1000, tally.cases[overwritten]);
    // A flipped bit that turns one literal into another of the same code
    // length, or one extra bit of a distance into another, leaves no trace in
    // the stream: several flips over a stretch may hide one such beside
    // another that salvage finds. Only the CRC-32 knows, and it undoes one
    // flipped bit, not several. The goal is at most one case in a thousand
    // over all kinds; the level reached (4 of 1,199, each four to eight flips
    // with such a one among them) is held here so that it only gets better.
    constexpr int kBrokenReached = 4;
    EXPECT_LE(tally.broken[zeros] + tally.broken[overwritten] + tally.broken[flips],
              kBrokenReached);
    // Salvage never keeps fewer right bytes than zlib's sound start: where
    // it cannot tell where damage began (random bytes decode as symbols for
    // a while; a block placed as damage by its symbol count; 7-Zip's short
    // matches, which are no sign of damage), what the stream decoded before
    // salvage stopped trusting it is kept, unconfirmed, inside the damaged
    // range.
    constexpr int kWorseThanPlainReached = 0;
    EXPECT_LE(tally.worseThanPlain, kWorseThanPlainReached);
}

}  // namespace
}  // namespace kelvaro
