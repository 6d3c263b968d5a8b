#include "engine/salvage/block_screen.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "tests/support/salvage_corpus.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

using test::Bytes;

// Appends bits to a byte string, least significant first as deflate does.
class BitWriter {
  public:
    void Put(std::uint64_t value, unsigned count) {
        for (unsigned i = 0; i < count; ++i, ++bits_) {
            if (bits_ % 8 == 0) bytes_.push_back(0);
            bytes_.back() =
                static_cast<std::uint8_t>(bytes_.back() | ((value >> i) & 1) << (bits_ % 8));
        }
    }
    void PutBytes(const Bytes& bytes) {
        for (const std::uint8_t byte : bytes) Put(byte, 8);
    }
    std::uint64_t Bits() const { return bits_; }
    Bytes Take() { return std::move(bytes_); }

  private:
    Bytes bytes_;
    std::uint64_t bits_ = 0;
};

Bytes Random(std::size_t size, std::uint32_t seed) {
    const std::string bytes = test::RandomBytes(size, seed);
    return Bytes(bytes.begin(), bytes.end());
}

// Whether the screen, run over data from its start as the search runs it,
// stops at bit: every position before it that passes is skipped past.
bool ScreenStopsAt(const Bytes& data, std::uint64_t bit) {
    MemorySource source(data);
    BlockScreen screen(source, kDeflate);
    std::optional<std::uint64_t> found = screen.Next(0, data.size() * 8);
    while (found && *found < bit) found = screen.Next(*found + 1, data.size() * 8);
    return found == bit;
}

// At every offset within a byte, and across the edge of the screen's chunks
// of 64 KiB: a dynamic header (the start of a real zlib stream) and a stored
// block (its length and complement at the next byte boundary).
TEST(BlockScreen, FindsDynamicAndStoredHeadersAtAnyBit) {
    const Bytes text = test::MakeCorpusContent(test::CorpusContent::Text, 20000, 3);
    const Bytes dynamic = test::DeflateWith(test::Encoder::Zlib, text, 6);
    const Bytes stored = Random(300, 5);
    std::vector<std::uint64_t> offsets;
    for (std::uint64_t bit = 0; bit < 24; ++bit) offsets.push_back(bit);
    for (std::uint64_t bit = 65536 * 8 - 100; bit < 65536 * 8 + 20; bit += 3) {
        offsets.push_back(bit);
    }
    for (const std::uint64_t offset : offsets) {
        BitWriter withDynamic;
        withDynamic.PutBytes(Random(offset / 8, 1));
        withDynamic.Put(0, offset % 8);
        withDynamic.PutBytes(dynamic);
        EXPECT_TRUE(ScreenStopsAt(withDynamic.Take(), offset)) << "dynamic at " << offset;

        BitWriter withStored;
        withStored.PutBytes(Random(offset / 8, 2));
        withStored.Put(0, offset % 8);
        withStored.Put(0, 3);  // not final, type 0
        withStored.Put(0, (8 - withStored.Bits() % 8) % 8);
        withStored.Put(stored.size(), 16);
        withStored.Put(~stored.size(), 16);
        withStored.PutBytes(stored);
        withStored.PutBytes(Random(64, 3));
        EXPECT_TRUE(ScreenStopsAt(withStored.Take(), offset)) << "stored at " << offset;
    }
}

// Random bits pass the screen rarely: the walks it leaves are what costs.
TEST(BlockScreen, PassesFewPositionsOfRandomBytes) {
    const Bytes random = Random(1 << 20, 7);
    MemorySource source(random);
    BlockScreen screen(source, kDeflate);
    std::uint64_t passed = 0;
    for (std::optional<std::uint64_t> bit = screen.Next(0, random.size() * 8); bit;
         bit = screen.Next(*bit + 1, random.size() * 8)) {
        ++passed;
    }
    EXPECT_GT(passed, 0u);
    EXPECT_LT(passed, random.size() * 8 / 500);
}

}  // namespace
}  // namespace kelvaro
