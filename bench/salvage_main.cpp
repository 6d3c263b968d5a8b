// Measures salvage: for text, CSV and log entries deflated by zlib at levels
// 1, 6 and 9, damaged by one flipped bit, 4 KiB or 64 KiB of zeros, or 16 KiB
// of random bytes at 30% and 70% of their compressed data, the share of the
// original bytes that land correct with salvage (all of them, and those outside
// the damaged ranges) and with a plain decode, the placeholders and
// unconfirmed bytes written and any wrong byte outside the damaged ranges;
// then the speed of the block search over random bytes declared as deflated.
//
//   kelvaro_salvage_bench [--size MIB] [--random MIB]
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "bench/content_source.h"
#include "bench/stopwatch.h"
#include "engine/salvage/deflate_salvage.h"
#include "tests/support/salvage_corpus.h"

namespace kelvaro::bench {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct CollectingSink final : SalvageSink {
    void Write(std::span<const std::uint8_t> bytes) override {
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    Bytes data;
};

struct Tally {
    int entries = 0;
    int found = 0;           // salvage found the damage
    int positionsKnown = 0;  // ...and put the bytes after it at their offsets
    std::uint64_t original = 0;
    std::uint64_t correctPlain = 0;
    std::uint64_t correctSalvage = 0;
    // Of those, the ones outside every damaged range (not kept unconfirmed).
    std::uint64_t confirmedSalvage = 0;
    std::uint64_t placeholders = 0;
    std::uint64_t unconfirmed = 0;
    // Bytes outside every damaged range that are neither placeholders nor
    // correct, in entries whose damage salvage found.
    std::uint64_t wrong = 0;
    // Entries whose stream decodes cleanly, to another size than the
    // original's; and those whose damage the blocks' symbol counts placed.
    int sizeDiffers = 0;
    int placedByCounts = 0;
    double seconds = 0;
};

// Where the bytes of out stand (from offset on) and what salvage reported
// of them; no ranges for a plain decoding.
struct Judging {
    const std::vector<DamagedRange>* ranges = nullptr;
    std::size_t offset = 0;
    std::uint64_t* confirmed = nullptr;  // receives the correct bytes outside the ranges
    std::uint64_t* wrong = nullptr;
};

// Bytes equal to the original at the same offset, from begin to end of out.
std::uint64_t SameAtOffset(const Bytes& out, const Bytes& original, std::size_t begin,
                           std::size_t end, const Judging& judging = {}) {
    const auto marked = [&](std::size_t at) {
        return judging.ranges != nullptr &&
               std::ranges::any_of(*judging.ranges, [&](const DamagedRange& range) {
                   return at >= range.outputBegin && at < range.outputEnd;
               });
    };
    std::uint64_t same = 0;
    for (std::size_t i = begin; i < end && i < out.size(); ++i) {
        if (i < original.size() && out[i] == original[i]) {
            ++same;
            if (judging.confirmed != nullptr && !marked(i + judging.offset)) ++*judging.confirmed;
        } else if (out[i] != '?' && judging.wrong != nullptr && !marked(i + judging.offset)) {
            ++*judging.wrong;
        }
    }
    return same;
}

// Whether zlib decodes the whole stream without an error.
bool PlainDecodeIsClean(const Bytes& compressed) {
    z_stream stream{};
    inflateInit2(&stream, -MAX_WBITS);
    Bytes out(1 << 16);
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        result = inflate(&stream, Z_NO_FLUSH);
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

// Where out first differs from the original.
std::size_t FirstDifference(const Bytes& out, const Bytes& original) {
    std::size_t at = 0;
    while (at < out.size() && at < original.size() && out[at] == original[at]) ++at;
    return at;
}

// Correct bytes when only the order is known: the start at its offsets up to
// firstDamage, the bytes from tailBegin on against the original's end.
std::uint64_t InOrder(const Bytes& out, const Bytes& original, std::size_t firstDamage,
                      std::size_t tailBegin, Judging judging = {}) {
    std::uint64_t correct = SameAtOffset(out, original, 0, firstDamage, judging);
    const std::size_t tail = out.size() - tailBegin;
    if (tailBegin < out.size() && tail <= original.size()) {
        const Bytes originalTail(original.end() - static_cast<std::ptrdiff_t>(tail),
                                 original.end());
        const Bytes outTail(out.begin() + static_cast<std::ptrdiff_t>(tailBegin), out.end());
        judging.offset = tailBegin;
        correct += SameAtOffset(outTail, originalTail, 0, tail, judging);
    }
    return correct;
}

void Measure(Tally& tally, const Bytes& original, Bytes compressed) {
    const Bytes plain = test::PlainDecode(compressed, original.size() + 1);
    MemorySource source(compressed);
    CollectingSink sink;
    const Stopwatch watch;
    // An entry whose data decodes to other bytes fails its CRC-32 check.
    const bool knownDamaged = plain != original;
    const SalvagePlan plan =
        PlanSalvage(source, {.knownDamaged = knownDamaged, .uncompressedSize = original.size()});
    // With the entry's CRC-32, as extraction gives it: one flipped bit is undone.
    const auto crc = static_cast<std::uint32_t>(crc32_z(0, original.data(), original.size()));
    const SalvageReport report = WriteSalvaged(
        source, plan,
        {.uncompressedSize = original.size(), .crc32 = crc, .knownDamaged = knownDamaged}, sink);
    tally.seconds += watch.Seconds();
    if (!plan.damageFound || plan.placedBySymbolCounts) {
        tally.sizeDiffers += PlainDecodeIsClean(compressed) && plain.size() != original.size();
    }
    tally.placedByCounts += plan.placedBySymbolCounts;
    ++tally.entries;
    tally.original += original.size();
    const std::size_t plainDamage = FirstDifference(plain, original);
    tally.correctPlain += std::max(SameAtOffset(plain, original, 0, plain.size()),
                                   InOrder(plain, original, plainDamage, plainDamage));
    tally.placeholders += report.placeholders;
    tally.unconfirmed += report.unconfirmed;
    if (!report.damageFound) {
        const std::size_t damage = FirstDifference(sink.data, original);
        const std::uint64_t correct =
            std::max(SameAtOffset(sink.data, original, 0, sink.data.size()),
                     InOrder(sink.data, original, damage, damage));
        tally.correctSalvage += correct;
        tally.confirmedSalvage += correct;
        return;
    }
    ++tally.found;
    const Judging judging{.ranges = &report.damagedRanges,
                          .confirmed = &tally.confirmedSalvage,
                          .wrong = &tally.wrong};
    if (report.positionsKnown) {
        ++tally.positionsKnown;
        tally.correctSalvage += SameAtOffset(sink.data, original, 0, sink.data.size(), judging);
        return;
    }
    // The bytes kept unconfirmed at the first damage follow the start.
    tally.correctSalvage += InOrder(sink.data, original, report.damagedRanges.front().outputEnd,
                                    report.damagedRanges.back().outputEnd, judging);
}

std::string Percent(std::uint64_t part, std::uint64_t whole) {
    std::ostringstream text;
    const double share =
        whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
    text << std::fixed << std::setprecision(1) << share << '%';
    return text.str();
}

// One kind of damage as the bench applies it: a flipped bit when length is 0.
struct BenchDamage {
    test::DamageKind kind;
    std::size_t length;
};

void MeasureDamage(std::size_t size) {
    const std::map<std::string, BenchDamage> damages = {
        {"1 bit flipped", {test::DamageKind::BitFlips, 0}},
        {"4 KiB zeroed", {test::DamageKind::Zeros, 4096}},
        {"64 KiB zeroed", {test::DamageKind::Zeros, 65536}},
        {"16 KiB random", {test::DamageKind::RandomBytes, 16384}}};
    std::map<std::string, Tally> byDamage;
    std::map<std::string, Tally> byContent;
    for (const test::CorpusContent content :
         {test::CorpusContent::Text, test::CorpusContent::Csv, test::CorpusContent::Log}) {
        const Bytes original = test::MakeCorpusContent(content, size, 7);
        for (const int level : {1, 6, 9}) {
            const Bytes compressed = test::DeflateWith(test::Encoder::Zlib, original, level);
            for (const auto& [name, damage] : damages) {
                for (const double at : {0.3, 0.7}) {
                    Bytes damaged = compressed;
                    const auto offset =
                        static_cast<std::size_t>(static_cast<double>(damaged.size()) * at);
                    if (damage.length == 0) {
                        damaged[offset] ^= 0x10;
                    } else {
                        test::ApplyDamage(damaged, {damage.kind, offset, damage.length, 11});
                    }
                    Measure(byDamage[name], original, damaged);
                    Measure(byContent[std::string(test::ContentName(content)) + ", level " +
                                      std::to_string(level) + ", " + name],
                            original, damaged);
                }
            }
        }
    }
    const auto print = [](const std::string& title, const std::map<std::string, Tally>& rows) {
        std::cout << '\n'
                  << std::left << std::setw(34) << title << std::right << std::setw(8) << "entries"
                  << std::setw(8) << "found" << std::setw(8) << "placed" << std::setw(11) << "zlib"
                  << std::setw(11) << "salvage" << std::setw(11) << "confirmed" << std::setw(14)
                  << "placeholders" << std::setw(13) << "unconfirmed" << std::setw(8)
                  << "wrong" << std::setw(7) << "size" << std::setw(8) << "counts"
                  << std::setw(10) << "seconds" << '\n';
        for (const auto& [name, t] : rows) {
            std::cout << std::left << std::setw(34) << name << std::right << std::setw(8)
                      << t.entries << std::setw(8) << t.found << std::setw(8) << t.positionsKnown
                      << std::setw(11) << Percent(t.correctPlain, t.original) << std::setw(11)
                      << Percent(t.correctSalvage, t.original) << std::setw(11)
                      << Percent(t.confirmedSalvage, t.original) << std::setw(14) << t.placeholders
                      << std::setw(13) << t.unconfirmed
                      << std::setw(8) << t.wrong << std::setw(7) << t.sizeDiffers << std::setw(8)
                      << t.placedByCounts << std::setw(10) << std::setprecision(2)
                      << std::fixed << t.seconds << '\n';
        }
    };
    std::cout << "Share of the original bytes that land correct (at their offset; after damage\n"
                 "whose length is unknown or that salvage did not find, the bytes after it\n"
                 "against the original's end), with zlib alone and with salvage, and of\n"
                 "salvage's those outside the damaged ranges (\"confirmed\"); \"unconfirmed\":\n"
                 "bytes kept inside the ranges as the damaged stream decoded them; \"size\":\n"
                 "entries that decode cleanly to another size, \"counts\": entries whose\n"
                 "damage the blocks' symbol counts placed; entries of "
              << size / 1024 << " KiB, damage at 30% and 70%.\n";
    print("per damage", byDamage);
    print("per content, level, damage", byContent);
}

void MeasureSearch(std::size_t mebibytes) {
    Bytes random(mebibytes << 20);
    ContentSource(99).FillRandom(random);
    MemorySource source(random);
    struct Discard final : SalvageSink {
        void Write(std::span<const std::uint8_t>) override {}
    } sink;
    const Stopwatch watch;
    const std::clock_t cpuStart = std::clock();
    const SalvageReport report = SalvageDeflate(source, {}, sink);
    const double seconds = watch.Seconds();
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double megabytes = static_cast<double>(random.size()) / 1e6;
    std::cout << "\nBlock search over " << mebibytes << " MiB of random bytes declared as "
              << "deflated: " << std::fixed << std::setprecision(1) << seconds << " s (" << cpu
              << " s of processor time), " << std::setprecision(2) << megabytes / seconds
              << " MB/s (" << megabytes / cpu << " MB/s of processor time); " << report.bytesWritten
              << " bytes written, search "
              << (report.searchCut ? "cut at its work limit" : "complete") << '\n';
}

}  // namespace
}  // namespace kelvaro::bench

int main(int argc, char** argv) {
    std::size_t size = 2;
    std::size_t random = 100;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view arg = argv[i];
        if (arg == "--size") size = static_cast<std::size_t>(std::atoi(argv[i + 1]));
        if (arg == "--random") random = static_cast<std::size_t>(std::atoi(argv[i + 1]));
    }
    kelvaro::bench::MeasureDamage(size << 20);
    kelvaro::bench::MeasureSearch(random);
    return 0;
}
