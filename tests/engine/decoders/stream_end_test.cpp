// Where an entry ends and whether it is whole: the end of its compressed
// stream (every frame and stream of it) decides where, the entry's CRC-32
// whether; the size field and the stream's own checks are witnesses.
#include <bzlib.h>
#include <gtest/gtest.h>
#include <lzma.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/records/zip_format.h"
#include "tests/engine/archive_test_support.h"
#include "tests/engine/decoders/decoder_test_support.h"
#include "tests/support/seven_zip.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

using Kind = ExtractionOutcome::Kind;

// 1.5 MiB of text: more than the mebibyte by which a size field is wrong.
const std::string& Content() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid
    // and each test compares with the same text.
    static const std::string content = [] {
        std::string text;
        // The multiplication wraps in 32 bits, which scatters the numbers: i = 1 gives 2654435761
        // % 999983 = 480879. The loop ends only after a whole line, so the text can run past
        // 1,572,864 bytes and is trimmed to that length when returned.
        for (std::uint32_t i = 0; text.size() < (3u << 19); ++i)
            text += "line " + std::to_string(i * 2654435761u % 999983) + "\n";
        return text.substr(0, 3u << 19);
    }();
    return content;
}

std::string XzStream(std::string_view data) {
    // The bound covers data that does not compress at all. written is the position where encoding
    // starts as well as where it ended, so it has to begin at 0.
    std::string stream(lzma_stream_buffer_bound(data.size()), '\0');
    std::size_t written = 0;
    if (lzma_easy_buffer_encode(1, LZMA_CHECK_CRC64, nullptr,
                                reinterpret_cast<const std::uint8_t*>(data.data()), data.size(),
                                reinterpret_cast<std::uint8_t*>(stream.data()), &written,
                                stream.size()) != LZMA_OK)
        throw std::runtime_error("xz compression failed");
    stream.resize(written);
    return stream;
}

std::string Bzip2Stream(std::string_view data) {
    // One percent and 600 bytes above the input is the room libbzip2 asks for when it compresses
    // in one call. written goes in as that room and comes back as the length used.
    std::string stream(data.size() + data.size() / 100 + 600, '\0');
    auto written = static_cast<unsigned>(stream.size());
    // The 1 selects blocks of 100 kB, the smallest, so Content() makes a stream of well over ten
    // blocks rather than one or two.
    if (BZ2_bzBuffToBuffCompress(stream.data(), &written, const_cast<char*>(data.data()),
                                 static_cast<unsigned>(data.size()), 1, 0, 0) != BZ_OK)
        throw std::runtime_error("bzip2 compression failed");
    stream.resize(written);
    return stream;
}

// A skippable Zstandard frame holding size bytes.
std::string ZstdSkippableFrame(std::uint32_t size) {
    // The header is 8 bytes, a magic number and the length of what follows; a size of 100 makes a
    // frame of 108 bytes, and a size of 0 leaves the bare header.
    std::string frame(8, '\0');
    test::Put32(frame, 0, 0x184D2A53);
    test::Put32(frame, 4, size);
    return frame + std::string(size, 's');
}

// fromEnd counts from 1, the last byte, and must not exceed the length; 0 would point past the
// data. The XOR with a nonzero value changes the byte whatever it held. The string is taken by
// value, so the caller's stream stays whole.
std::string Flipped(std::string data, std::size_t fromEnd) {
    data[data.size() - fromEnd] ^= 0x55;
    return data;
}

// Pairs the plain content with compressed bytes made beforehand, so that a test can hand in
// several frames or a damaged stream under a method of its choice.
test::Entry EntryOf(std::uint16_t method, std::string compressed,
                    const std::string& content = Content()) {
    test::Entry entry;
    entry.name = "f.bin";
    entry.data = content;
    entry.method = method;
    entry.compressed = std::move(compressed);
    return entry;
}

using StreamEnd = test::ExtractionFixture;

TEST_F(StreamEnd, EveryFrameAndStreamOfTheDataIsDecoded) {
    // The two parts hold 700,000 and 872,864 bytes. A decoder that stopped at the first end of
    // stream would write only the former.
    const std::string first = Content().substr(0, 700000);
    const std::string second = Content().substr(700000);
    // Padding between xz streams has to be a multiple of four zero bytes, so the cases use four
    // and eight.
    const std::string padding(4, '\0');
    const struct {
        const char* name;
        std::uint16_t method;
        std::string compressed;
    } cases[] = {
        {"two Zstandard frames", zip::kMethodZstd,
         test::ZstdFrame(first) + test::ZstdFrame(second)},
        {"a skippable frame in front", zip::kMethodZstd,
         ZstdSkippableFrame(100) + test::ZstdFrame(Content())},
        {"skippable frames between and after", zip::kMethodZstd,
         test::ZstdFrame(first) + ZstdSkippableFrame(0) + test::ZstdFrame(second) +
             ZstdSkippableFrame(20000)},
        {"two xz streams", zip::kMethodXz, XzStream(first) + XzStream(second)},
        {"xz streams with padding between and after", zip::kMethodXz,
         XzStream(first) + padding + XzStream(second) + padding + padding},
    };
    for (const auto& c : cases) {
        // The same data is tried with its CRC-32 known and with it lost. In the second case
        // nothing is left to compare with, so Unchecked is the best outcome, yet the content must
        // be just as complete.
        for (const bool streamed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (streamed ? ", streamed" : ""));
            test::Entry entry = EntryOf(c.method, c.compressed);
            // Bit 3 set and the descriptor lost: the data runs on into the
            // next entry's header, which must not be taken for damage.
            entry.streamed = streamed;
            test::ZipWriter writer;
            std::string bytes = writer.Add(entry).Add("next.txt", "next", 0).Build(false);
            // The descriptor is four fields of 4 bytes and lies right before the second local
            // header. Erasing those 16 bytes puts that header directly behind the compressed data.
            if (streamed) bytes.erase(writer.LastLayout().local[1] - 16, 16);
            const ExtractionOutcome& outcome = Extract(bytes);
            EXPECT_EQ(outcome.kind, streamed ? Kind::Unchecked : Kind::Verified)
                << DescribeOutcome(outcome);
            // Skippable frames, padding and a second stream are ordinary parts of the data, so
            // they earn no note.
            EXPECT_TRUE(outcome.notes.empty()) << DescribeOutcome(outcome);
            EXPECT_TRUE(test::ReadFile(out_ / "f.bin") == Content());
        }
    }
}

TEST_F(StreamEnd, ADamagedTrailerUnderAMatchingCrcIsANote) {
    const std::string xz = XzStream(Content());
    // Under the right CRC-32 each of these is Verified with one note. The xz offsets follow from
    // its 12-byte footer: 1 from the end is the footer's last byte, while 14 lies before the
    // footer, in the index's own CRC-32.
    const struct {
        const char* name;
        std::uint16_t method;
        std::string compressed;
        Kind kindWithWrongCrc;
    } cases[] = {
        // The frame's checksum is its last 4 bytes.
        {"Zstandard frame checksum", zip::kMethodZstd, Flipped(test::ZstdFrame(Content()), 2),
         Kind::CrcMismatch},
        // The stream's CRC lies in the last 5 bytes, not aligned to them.
        {"bzip2 stream CRC", zip::kMethodBzip2, Flipped(Bzip2Stream(Content()), 2),
         Kind::DamagedData},
        {"xz footer", zip::kMethodXz, Flipped(xz, 1), Kind::DamagedData},
        {"xz index", zip::kMethodXz, Flipped(xz, 14), Kind::DamagedData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ZipWriter writer;
        std::string bytes = writer.Add(EntryOf(c.method, c.compressed)).Build(false);
        const ExtractionOutcome& outcome = Extract(bytes);
        EXPECT_EQ(outcome.kind, Kind::Verified) << DescribeOutcome(outcome);
        EXPECT_TRUE(test::ReadFile(out_ / "f.bin") == Content());
        EXPECT_EQ(outcome.notes.size(), 1u) << DescribeOutcome(outcome);
        // The entry's own CRC-32 wrong as well: the damage is no detail.
        test::Put32(bytes, 14, test::Crc32(Content()) ^ 1);
        // The message is evaluated only if the comparison fails, after Extract has run, so it
        // describes this second extraction and not the one above.
        EXPECT_EQ(Extract(bytes).kind, c.kindWithWrongCrc)
            << DescribeOutcome(archive_.LastOutcome());
    }
}

TEST_F(StreamEnd, TheStreamNotTheSizeFieldEndsAnEntry) {
    const std::string lzmaWithMarker = test::ZipLzmaData(Content(), true);
    const struct {
        const char* name;
        std::uint16_t method;
        std::string compressed;
        std::uint16_t flag;
    } cases[] = {
        {"deflated", zip::kMethodDeflated, test::RawDeflate(Content()), 0},
        {"bzip2", zip::kMethodBzip2, Bzip2Stream(Content()), 0},
        {"Zstandard", zip::kMethodZstd, test::ZstdFrame(Content()), 0},
        {"xz", zip::kMethodXz, XzStream(Content()), 0},
        {"LZMA with its end marker", zip::kMethodLzma, lzmaWithMarker, zip::kFlagLzmaEndMarker},
    };
    const std::uint32_t size = static_cast<std::uint32_t>(Content().size());
    for (const auto& c : cases) {
        // The declared sizes are 524,288 and 2,621,440 bytes for 1,572,864 real ones. The content
        // has to stay longer than a mebibyte, or the subtraction would wrap.
        for (const std::uint32_t declared : {size - (1u << 20), size + (1u << 20)}) {
            for (const bool fast : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + " said to be " + std::to_string(declared) +
                             (fast ? ", fast inflate" : ""));
                test::Entry entry = EntryOf(c.method, c.compressed);
                entry.extraFlags = c.flag;
                std::string bytes = test::ZipWriter().Add(entry).Build(false);
                // Offset 22 of the local header is the uncompressed size. The CRC-32 at 14 stays
                // right, which is why the entry still counts as Verified.
                test::Put32(bytes, 22, declared);
                archive_.SetFastInflate(fast);
                const ExtractionOutcome& outcome = Extract(bytes);
                EXPECT_EQ(outcome.kind, Kind::Verified) << DescribeOutcome(outcome);
                // An assertion, because the next line reads notes[0].
                ASSERT_EQ(outcome.notes.size(), 1u) << DescribeOutcome(outcome);
                EXPECT_NE(outcome.notes[0].find(std::to_string(declared)), std::string::npos);
                EXPECT_TRUE(test::ReadFile(out_ / "f.bin") == Content());
            }
        }
    }
}

TEST_F(StreamEnd, StoredDataEndsWhereItsSizeSays) {
    std::string bytes = test::ZipWriter().Add("f.bin", Content(), 0).Build(false);
    const std::uint32_t size = static_cast<std::uint32_t>(Content().size());
    // Stored bytes carry no end mark, so the size field alone can end them. With 1000 taken off,
    // the CRC-32 of the full content no longer fits the 1,571,864 bytes written.
    test::Put32(bytes, 22, size - 1000);
    EXPECT_EQ(Extract(bytes).kind, Kind::CrcMismatch);
    EXPECT_EQ(test::ReadFile(out_ / "f.bin").size(), size - 1000);
}

}  // namespace
}  // namespace kelvaro
