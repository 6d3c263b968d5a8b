/*
 * Deflate64 streams assembled bit by bit are run through the decoder, to check both the bytes that
 * come out and the status it ends with. Each entry of the table pairs a stream with the output
 * expected before it ends or fails, so damaged streams are also checked for what they yield first.
 * The test decodes each stream twice, with a new decoder each time, because a decoder carries its
 * state from one call to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/decoders/entry_decoder.h"
#include "engine/records/zip_format.h"
#include "tests/engine/decoders/decoder_test_support.h"

namespace kelvaro::test {
namespace {

using Status = DecodeStep::Status;
using namespace std::string_literals;

// Writes a deflate bit stream: fields least significant bit first, prefix
// codes most significant bit first.
class BitWriter {
public:
    BitWriter& Bits(std::uint32_t value, unsigned count) {
        for (unsigned i = 0; i < count; ++i) Put((value >> i) & 1);
        return *this;
    }
    BitWriter& Code(std::uint32_t code, unsigned length) {
        for (unsigned i = length; i-- > 0;) Put((code >> i) & 1);
        return *this;
    }
    // Codes of the fixed block's literal/length alphabet.
    BitWriter& Literal(unsigned char byte) {
        return byte < 144 ? Code(0x30 + byte, 8) : Code(0x190 + byte - 144, 9);
    }
    // Symbol 257 becomes code 1 in 7 bits and 285 becomes 0xC5 in 8. The symbol is not checked, so
    // a case can write 286, which has a code but stands for no length.
    BitWriter& Length(unsigned symbol, std::uint32_t extra, unsigned extraBits) {
        if (symbol < 280)
            Code(symbol - 256, 7);
        else
            Code(0xC0 + symbol - 280, 8);
        return Bits(extra, extraBits);
    }
    BitWriter& Distance(unsigned code, std::uint32_t extra, unsigned extraBits) {
        return Code(code, 5).Bits(extra, extraBits);
    }
    BitWriter& EndOfBlock() { return Code(0, 7); }
    // The bytes lie on byte boundaries only when the bits before them fill whole bytes: a stored
    // block's 3 header bits need 5 bits of padding first.
    BitWriter& Bytes(std::string_view bytes) {
        for (const char c : bytes) Bits(static_cast<unsigned char>(c), 8);
        return *this;
    }
    std::string Take() const { return bytes_; }

private:
    void Put(unsigned bit) {
        // A zero byte is added at every eighth bit, so the unused bits at the end of a stream are
        // zeros.
        if (count_ % 8 == 0) bytes_.push_back('\0');
        bytes_.back() =
            static_cast<char>(static_cast<unsigned char>(bytes_.back()) | (bit << (count_ % 8)));
        ++count_;
    }
    std::string bytes_;
    std::size_t count_ = 0;
};

// The first block header: last block, then its type.
BitWriter Block(unsigned type) {
    return std::move(BitWriter().Bits(1, 1).Bits(type, 2));
}

struct StreamCase {
    const char* name;
    std::string stream;
    std::string output;
    Status status;
};

std::vector<StreamCase> Cases() {
    const std::string xs(50001, 'x');
    // 'x', then 49,999 more from one distance back (code 285 with 16 extra
    // bits), 'y', then 3 bytes from 49,153 back (code 31) and 32,769 back
    // (code 30).
    const auto farCopies = [] {
        // Extra bits of 49,997 on a base length of 3 copy 50,000 bytes, which with the first
        // literal make the 50,001 of xs. Each call returns a new writer, so a case can append to
        // it without changing the others.
        return Block(1)
            .Literal('x')
            .Length(285, 50000 - 3, 16)
            .Distance(0, 0, 0)
            .Literal('y')
            .Length(285, 0, 16)
            .Distance(31, 0, 14)
            .Length(285, 0, 16)
            .Distance(30, 0, 14);
    };
    // The suffix s keeps the zero byte of the stored length, where a C string would stop, and the
    // split before abc keeps those letters out of the hex escape. Distance code 31 with all 14
    // extra bits set reaches back 65,536 bytes, past the 50,008 written by then. A count field of
    // 30 means 287 literal/length codes.
    return {
        {"stored block",
         Block(0)
             .Bits(0, 5)
             .Bytes("\x03\x00\xFC\xFF"
                    "abc"s)
             .Take(),
         "abc", Status::End},
        {"stored length and complement disagree",
         Block(0)
             .Bits(0, 5)
             .Bytes("\x03\x00\xFC\xFE"
                    "abc"s)
             .Take(),
         "", Status::DamagedData},
        {"reserved block type", Block(3).Bits(0, 5).Take(), "", Status::DamagedData},
        {"Deflate64 lengths and distances", farCopies().EndOfBlock().Take(), xs + "yxxxxxx",
         Status::End},
        {"a distance before the start of the data",
         farCopies().Length(257, 0, 0).Distance(31, 16383, 14).EndOfBlock().Take(), xs + "yxxxxxx",
         Status::DamagedData},
        {"a match before any data", Block(1).Length(257, 0, 0).Distance(0, 0, 0).Take(), "",
         Status::DamagedData},
        {"length symbol 286 of the fixed code", Block(1).Literal('a').Length(286, 0, 0).Take(), "a",
         Status::DamagedData},
        {"more than 286 literal/length codes", Block(2).Bits(30, 5).Bits(0, 5).Bits(0, 4).Take(),
         "", Status::DamagedData},
        {"over-subscribed code-length code",
         [] {
             // A count field of 15 means 19 lengths follow. At one bit each they claim 19 codes
             // where only two fit.
             BitWriter writer = Block(2).Bits(0, 5).Bits(0, 5).Bits(15, 4);
             for (int i = 0; i < 19; ++i) writer.Bits(1, 3);
             return writer.Take();
         }(),
         "", Status::DamagedData},
    };
}

TEST(Deflate64Decoder, HandMadeStreams) {
    for (const StreamCase& c : Cases()) {
        // At once, and a byte of input and odd room at a time (the slow path).
        for (const auto& [input, output] :
             std::vector<std::pair<std::size_t, std::size_t>>{{1 << 20, 65535}, {1, 7}}) {
            auto decoder = MakeEntryDecoder(zip::kMethodDeflate64, 0, {});
            const DecodeRun run = RunDecoder(*decoder, c.stream, {input}, {output});
            EXPECT_EQ(run.status, c.status) << c.name << ", pieces of " << input;
            EXPECT_TRUE(run.output == c.output) << c.name << ", pieces of " << input;
        }
    }
}

}  // namespace
}  // namespace kelvaro::test
