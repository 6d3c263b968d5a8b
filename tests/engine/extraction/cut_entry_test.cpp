// Archives cut inside an entry's data, as an interrupted download leaves them:
// everything the bytes before the cut decode to is written.
#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/records/zip_format.h"
#include "tests/engine/archive_test_support.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using Kind = ExtractionOutcome::Kind;

// Some 1.5 MB of text with stretches of noise: blocks of every size, and many
// output blocks of the extraction.
const std::string& Content() {
    static const std::string content = [] {
        std::string text;
        for (std::uint32_t i = 0; text.size() < 1500000; ++i) {
            text += "record " + std::to_string(i * 2654435761u % 999983) + " of the day\n";
            if (i % 500 == 0) text += test::RandomBytes(2000, i);
        }
        return text;
    }();
    return content;
}

std::string Identity(std::string_view data) {
    return std::string(data);
}

std::string ZstdFrames(std::string_view data) {
    std::string frame(ZSTD_compressBound(data.size()), '\0');
    frame.resize(ZSTD_compress(frame.data(), frame.size(), data.data(), data.size(), 3));
    return frame;
}

// What zlib alone makes of raw deflate data, as far as it decodes.
std::string ZlibDecodes(std::string_view data) {
    z_stream stream{};
    inflateInit2(&stream, -MAX_WBITS);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    std::string output;
    for (;;) {
        char block[65536];
        stream.next_out = reinterpret_cast<Bytef*>(block);
        stream.avail_out = sizeof block;
        const uInt inputBefore = stream.avail_in;
        const int result = inflate(&stream, Z_NO_FLUSH);
        output.append(block, sizeof block - stream.avail_out);
        if (result != Z_OK || (stream.avail_in == inputBefore && stream.avail_out == sizeof block))
            break;
    }
    inflateEnd(&stream);
    return output;
}

// What libzstd alone makes of Zstandard data, as far as it decodes.
std::string ZstdDecodes(std::string_view data) {
    ZSTD_DCtx* context = ZSTD_createDCtx();
    ZSTD_inBuffer in{data.data(), data.size(), 0};
    std::string output;
    for (;;) {
        char block[65536];
        ZSTD_outBuffer out{block, sizeof block, 0};
        const std::size_t inputBefore = in.pos;
        const std::size_t result = ZSTD_decompressStream(context, &out, &in);
        output.append(block, out.pos);
        if (ZSTD_isError(result) || (in.pos == inputBefore && out.pos == 0)) break;
    }
    ZSTD_freeDCtx(context);
    return output;
}

struct MethodCase {
    const char* name;
    std::uint16_t method;
    std::string (*compress)(std::string_view);
    std::string (*decodes)(std::string_view);  // by the bare library
};

using CutEntries = test::ExtractionFixture;

TEST_F(CutEntries, EverythingThatDecodesBeforeTheCutIsWritten) {
    const MethodCase methods[] = {
        {"stored", zip::kMethodStored, Identity, Identity},
        {"deflated", zip::kMethodDeflated, test::RawDeflate, ZlibDecodes},
        {"Zstandard", zip::kMethodZstd, ZstdFrames, ZstdDecodes},
    };
    for (const MethodCase& method : methods) {
        test::Entry entry;
        entry.name = "cut.txt";
        entry.data = Content();
        entry.method = method.method;
        entry.compressed = method.compress(Content());
        test::ZipWriter writer;
        const std::string whole = writer.Add(entry).Build(false);
        const std::size_t dataStart = writer.LastLayout().data[0];
        const std::string& data = *entry.compressed;
        // Cuts anywhere, and one just past where an output block of the
        // extraction fills up inside the last piece of data read.
        std::vector<std::size_t> cuts;
        for (std::uint32_t seed = 1; seed <= 12; ++seed)
            cuts.push_back(test::Get32(test::RandomBytes(4, seed), 0) % data.size());
        if (65535 * 19 + 15 < data.size()) cuts.push_back(65535 * 19 + 15);
        for (const std::size_t cut : cuts) {
            const std::string expected = method.decodes(std::string_view(data).substr(0, cut));
            for (const bool fast : {true, false}) {
                SCOPED_TRACE(std::string(method.name) + " cut at " + std::to_string(cut) +
                             (fast ? ", fast inflate" : ""));
                archive_.SetFastInflate(fast);
                fs::remove_all(out_);
                const ExtractionOutcome& outcome = Extract(whole.substr(0, dataStart + cut));
                EXPECT_EQ(outcome.kind, Kind::CutShort) << DescribeOutcome(outcome);
                const std::string written = test::ReadFile(out_ / "cut.txt");
                EXPECT_EQ(written.size(), expected.size());
                EXPECT_TRUE(written == expected);
            }
        }
    }
}

}  // namespace
}  // namespace kelvaro
