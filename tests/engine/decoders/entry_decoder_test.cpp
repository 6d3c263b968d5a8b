/*
 * One body of content is compressed by each method, and the decoders made for it must give it back
 * however the input and output are cut up. The parameterized tests share the compressed entry
 * through a cache in the fixture, but make a new decoder for each run, since a decoder keeps its
 * place in the stream. They cover intact, cut, empty and damaged data. The plain tests after them
 * cover what varies by method: which numbers have a decoder, how memory limits are reported, and
 * how LZMA data finds its end.
 */
#include "engine/decoders/entry_decoder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/records/zip_format.h"
#include "tests/engine/decoders/decoder_test_support.h"
#include "tests/support/seven_zip.h"
#include "tests/support/zip_writer.h"

namespace kelvaro::test {
namespace {

using Status = DecodeStep::Status;

// Long repeats further back than 32 KiB and longer than 258 bytes (what
// Deflate64 adds to deflate), bytes that do not compress (stored blocks),
// long runs and text.
const std::string& Content() {
    // The five copies of one random block repeat at a distance of 40,000, beyond deflate's 32,768
    // but within Deflate64's 65,536. The seeds are fixed, so each run of the tests sees the same
    // bytes.
    static const std::string content = [] {
        const std::string block = RandomBytes(40000, 1);
        std::string text;
        for (int i = 0; i < 5; ++i) text += block;
        text += RandomBytes(70000, 2);
        text += std::string(100000, 'a');
        for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i * 7919 % 1000) + "\n";
        return text;
    }();
    return content;
}

struct MethodCase {
    const char* name;
    std::uint16_t method;
    // 7-Zip's name of the method; null: a Zstandard frame made here.
    const char* sevenZipMethod;
};

void PrintTo(const MethodCase& value, std::ostream* out) {
    *out << value.name;
}

LocalEntry Compress(const MethodCase& method, const std::string& content,
                    std::string_view switches = {}) {
    // Both Zstandard method numbers get the same kind of frame; only the number handed to the
    // factory differs.
    if (method.sevenZipMethod == nullptr)
        return {method.method, 0, content.size(), ZstdFrame(content)};
    LocalEntry entry = FirstLocalEntry(
        SevenZipArchive({{"content.bin", content}}, method.sevenZipMethod, switches));
    // 7-Zip stores what it cannot shrink, and a stored entry would leave the decoder under test
    // unused; this catches that.
    EXPECT_EQ(entry.method, method.method);
    return entry;
}

std::unique_ptr<EntryDecoder> Decoder(const LocalEntry& entry, const DecoderLimits& limits = {}) {
    auto decoder = MakeEntryDecoder(entry.method, entry.flag, limits, entry.uncompressedSize);
    EXPECT_NE(decoder, nullptr);
    return decoder;
}

class EntryDecoderTest : public testing::TestWithParam<MethodCase> {
protected:
    static const LocalEntry& Compressed() {
        // Compressing is slow, so the result is kept per method number for all the tests of the
        // process. References into a map stay valid when other methods are added later.
        static std::map<std::uint16_t, LocalEntry> cache;
        const MethodCase& method = GetParam();
        auto found = cache.find(method.method);
        if (found == cache.end())
            found = cache.emplace(method.method, Compress(method, Content())).first;
        return found->second;
    }
};

TEST_P(EntryDecoderTest, DecodesWhateverThePiecesOfInputAndOutput) {
    struct Pieces {
        std::vector<std::size_t> input, output;
    };
    // Output must not depend on where a piece ends: one byte of input splits every header and
    // code, and one byte of room stops the decoder within every copy.
    const std::vector<Pieces> cases{
        {{1 << 30}, {65535}},  // all at once, the save's output blocks
        {{1}, {4096}},         // a byte at a time
        {{16384}, {1}},        // the extraction's reads, a byte of room at a time
        {{7, 13, 4099, 1, 16384}, {3, 65535, 1, 999}},
        // Pieces that end at every place of the stream in turn.
        {{1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233}, {65535}},
    };
    for (const Pieces& pieces : cases) {
        auto decoder = Decoder(Compressed());
        const DecodeRun run = RunDecoder(*decoder, Compressed().data, pieces.input, pieces.output);
        EXPECT_EQ(run.status, Status::End);
        EXPECT_TRUE(run.output == Content()) << "output differs, " << run.output.size() << " bytes";
    }
}

TEST_P(EntryDecoderTest, SmallEntries) {
    // (7-Zip stores empty files, and those it cannot shrink, uncompressed.)
    std::string content;
    // 280 bytes of repeats, short but compressible. With input in threes, the 9 bytes before
    // LZMA's raw stream take three pieces.
    for (int i = 0; i < 40; ++i) content += "hello, ";
    const LocalEntry entry = Compress(GetParam(), content);
    auto decoder = Decoder(entry);
    const DecodeRun run = RunDecoder(*decoder, entry.data, {3}, {5});
    EXPECT_EQ(run.status, Status::End);
    EXPECT_EQ(run.output, content);
}

TEST_P(EntryDecoderTest, CutDataGivesWhatPrecedesTheCutAndNeverEnds) {
    const std::string& data = Compressed().data;
    // The cuts leave nothing, a few bytes of header, part of the data, and all but the last byte,
    // where a decoder that reports its end too early would show.
    for (const std::size_t cut :
         {std::size_t{0}, std::size_t{5}, data.size() / 3, data.size() / 2, data.size() - 1}) {
        auto decoder = Decoder(Compressed());
        const DecodeRun run =
            RunDecoder(*decoder, std::string_view(data).substr(0, cut), {4096}, {65535});
        // A cut may show as DamagedData or simply as no more progress; both pass. What came out
        // must still be a true beginning of the content.
        EXPECT_NE(run.status, Status::End) << "cut at " << cut;
        EXPECT_NE(run.status, Status::MemoryLimit) << "cut at " << cut;
        EXPECT_TRUE(Content().starts_with(run.output)) << "cut at " << cut;
    }
}

TEST_P(EntryDecoderTest, NoDataAtAllIsNoEnd) {
    // What the extraction hands over for an entry of no compressed bytes.
    auto decoder = Decoder(Compressed());
    std::uint8_t room[64];
    // Called directly, not through RunDecoder, to see the status of a single call with no input
    // and to ask separately whether the stream may end here.
    const DecodeStep step = decoder->Decode({}, room);
    EXPECT_NE(step.status, Status::End);
    EXPECT_EQ(step.produced, 0u);
    EXPECT_FALSE(decoder->EndsWhereDataEnds());
}

TEST_P(EntryDecoderTest, DamagedDataNeverCrashesOrHangs) {
    const std::string& data = Compressed().data;
    // The 24 seeds give each kind of damage eight times. No status is expected, as a changed byte
    // can still decode to something; RunDecoder itself fails the test when calls stall or do not
    // end.
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        std::string damaged = data;
        const std::string noise = RandomBytes(8, seed);
        // A few flipped bytes, a zeroed stretch, or noise in place of the data.
        if (seed % 3 == 0) {
            // Near the end fewer than 64 bytes are replaced by 64 zeros, which makes the data
            // longer; the check below therefore uses the damaged size.
            damaged.replace(seed * 977 % damaged.size(), 64, std::string(64, '\0'));
        } else if (seed % 3 == 1) {
            // Setting the lowest bit makes the noise byte nonzero, so each XOR changes the byte it
            // meets.
            for (std::uint32_t i = 0; i < 3; ++i)
                damaged[(seed * 7919 + i * 104729) % damaged.size()] ^=
                    static_cast<char>(noise[i] | 1);
        } else {
            damaged = RandomBytes(data.size() / 4, seed);
        }
        auto decoder = Decoder(Compressed());
        const DecodeRun run = RunDecoder(*decoder, damaged, {16384}, {65535});
        EXPECT_LE(run.consumed, damaged.size());
    }
}

// The names become part of the test names, where googletest takes only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Methods, EntryDecoderTest,
                         testing::Values(MethodCase{"Deflate64", zip::kMethodDeflate64,
                                                    "Deflate64"},
                                         MethodCase{"BZip2", zip::kMethodBzip2, "BZip2"},
                                         MethodCase{"LZMA", zip::kMethodLzma, "LZMA"},
                                         MethodCase{"XZ", zip::kMethodXz, "XZ"},
                                         MethodCase{"Zstd", zip::kMethodZstd, nullptr},
                                         MethodCase{"ZstdEarly", zip::kMethodZstdEarly, nullptr}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(EntryDecoderFactory, ExactlyTheKnownMethodsHaveADecoder) {
    std::vector<std::uint16_t> known;
    // The counter is wider than the method number, because a 16-bit one would wrap from 0xFFFF to
    // 0 and the loop would not end.
    for (std::uint32_t method = 0; method <= 0xFFFF; ++method) {
        const auto value = static_cast<std::uint16_t>(method);
        const bool hasDecoder = MakeEntryDecoder(value, 0, {}) != nullptr;
        EXPECT_EQ(IsKnownMethod(value), hasDecoder) << method;
        if (hasDecoder) known.push_back(value);
    }
    EXPECT_EQ(known, (std::vector<std::uint16_t>{0, 8, 9, 12, 14, 20, 93, 95}));
}

TEST(EntryDecoderLimits, StreamsNeedingMoreThanTheLimitReportIt) {
    const std::string content = Content().substr(0, 300000);
    // LZMA whose header announces a 1.5 GiB dictionary.
    LocalEntry hugeDictionary = Compress({"LZMA", zip::kMethodLzma, "LZMA"}, content);
    // The dictionary size follows the version (2 bytes), the properties size (2) and the first
    // property byte, so it starts at offset 5. 0x60000000 is 1,610,612,736 bytes.
    Put32(hugeDictionary.data, 5, 0x60000000);
    struct Case {
        const char* name;
        LocalEntry entry;
        std::uint64_t limit;
    };
    // Limits are in bytes, each below what its stream needs: the Zstandard frame announces 2^24
    // bytes, 16 MiB, against a limit of 8 MiB.
    const std::vector<Case> cases{
        {"Deflate64", Compress({"", zip::kMethodDeflate64, "Deflate64"}, content), 100 << 10},
        {"BZip2 900k blocks", Compress({"", zip::kMethodBzip2, "BZip2"}, content, "-mx=9"),
         1 << 20},
        {"LZMA 1.5 GiB dictionary", hugeDictionary, 256 << 20},
        {"XZ", Compress({"", zip::kMethodXz, "XZ"}, content), 64 << 10},
        {"Zstd 16 MiB window",
         {zip::kMethodZstd, 0, content.size(), ZstdFrame(content, 24)},
         8 << 20},
        // zlib's state fits, its 32 KiB window does not.
        {"Deflate", {zip::kMethodDeflated, 0, content.size(), RawDeflate(content)}, 16 << 10},
    };
    for (const Case& c : cases) {
        auto decoder = Decoder(c.entry, {c.limit});
        const DecodeRun run = RunDecoder(*decoder, c.entry.data, {16384}, {65535});
        EXPECT_EQ(run.status, Status::MemoryLimit) << c.name;
        // (zlib allocates its window after its first output.)
        EXPECT_TRUE(content.starts_with(run.output)) << c.name;
    }
    // The same window within the limit decodes.
    const std::string frame = ZstdFrame(content, 24);
    // At 32 MiB the 16 MiB window fits, which shows that the limit caused the refusal above and
    // not the frame.
    auto decoder = MakeEntryDecoder(zip::kMethodZstd, 0, {32 << 20});
    const DecodeRun run = RunDecoder(*decoder, frame, {16384}, {65535});
    EXPECT_EQ(run.status, Status::End);
    EXPECT_TRUE(run.output == content);
}

TEST(LzmaDecoder, WithoutEndMarkerTheEntrySizeEndsTheStream) {
    const std::string content = Content().substr(0, 100000);
    const std::string data = ZipLzmaData(content, false);
    auto sized = MakeEntryDecoder(zip::kMethodLzma, 0, {}, content.size());
    DecodeRun run = RunDecoder(*sized, data, {1000}, {4096});
    EXPECT_EQ(run.status, Status::End);
    EXPECT_TRUE(run.output == content);
    // Without a size, everything the data holds still comes out.
    auto unsized = MakeEntryDecoder(zip::kMethodLzma, 0, {});
    // Neither a marker nor a size tells this decoder where the stream ends, so only the output is
    // checked, not the status.
    run = RunDecoder(*unsized, data, {1000}, {4096});
    EXPECT_TRUE(run.output == content);
}

TEST(LzmaDecoder, TheEndMarkerEndsTheStreamWhateverTheSizeSays) {
    // Bit 1 set: a damaged header's size must not cut the entry short.
    const std::string content = Content().substr(0, 100000);
    // The size of 10 is deliberately wrong: a decoder that obeyed it would stop after 10 of the
    // 100,000 bytes.
    auto decoder = MakeEntryDecoder(zip::kMethodLzma, zip::kFlagLzmaEndMarker, {}, 10);
    const DecodeRun run = RunDecoder(*decoder, ZipLzmaData(content, true), {1000}, {4096});
    EXPECT_EQ(run.status, Status::End);
    EXPECT_TRUE(run.output == content);
}

TEST(LzmaDecoder, PropertiesOtherThanFiveBytesAreDamage) {
    LocalEntry entry = Compress({"LZMA", zip::kMethodLzma, "LZMA"}, std::string(1000, 'x'));
    // The properties size is the 16-bit field at offset 2. With input in pieces of two bytes it
    // arrives in a call of its own, after the version.
    Put16(entry.data, 2, 4);
    auto decoder = Decoder(entry);
    EXPECT_EQ(RunDecoder(*decoder, entry.data, {2}, {100}).status, Status::DamagedData);
}

}  // namespace
}  // namespace kelvaro::test
