// The block search's cheap test, and the memory of fixed-Huffman block ends
// that keeps it near one symbol decoded per bit of data.
#include "engine/salvage/deflate_symbols.h"
#include "engine/salvage/deflate_walker.h"

namespace kelvaro {

namespace {
constexpr std::size_t kKnownEnds = std::size_t{1} << 18;  // 4 MiB
constexpr std::uint64_t kNoEnd = UINT64_MAX;
// A chain this long is left to the walk and its budget, unremembered.
constexpr std::size_t kLongestPath = std::size_t{1} << 16;
// Fixed-Huffman blocks followed in a row before the walk takes over.
constexpr int kChainedBlocks = 3;
}  // namespace

bool DeflateWalker::MayStartBlock(std::uint64_t bit) {
    for (int block = 0; block < kChainedBlocks; ++block) {
        reader_.Seek(bit);
        const std::uint32_t header = reader_.Take(3);
        const std::uint32_t type = header >> 1;
        if (type == 3) return false;
        if (type == 2) {
            if (!MayBeDynamicHeader()) return false;
            reader_.Seek(bit + 3);
            return ReadDynamicHeader();
        }
        if (type == 0) {
            reader_.AlignToByte();
            const std::uint32_t length = reader_.Take(16);
            return (length ^ reader_.Take(16)) == 0xffff;
        }
        const std::optional<std::uint64_t> end = FixedBlockEnd(bit + 3);
        if (!end) return false;
        // A final block must end the data.
        if ((header & 1) != 0) return (*end + 7) / 8 == reader_.TotalBits() / 8;
        bit = *end;
    }
    return true;
}

// The counts and the code-length code of a dynamic header, without building
// anything: most bits that read as a dynamic block fail here.
bool DeflateWalker::MayBeDynamicHeader() {
    std::uint64_t bits = reader_.Peek56();
    if ((bits & 31) > 29 || ((bits >> 5) & 31) + 1 > variant_.distanceCodes) return false;
    const unsigned codeLengthCount = static_cast<unsigned>((bits >> 10) & 15) + 4;
    bits >>= 14;
    std::array<unsigned, 8> perLength{};
    for (unsigned i = 0; i < codeLengthCount; ++i) {
        if (i == 14) {
            reader_.Skip(14 + 14 * 3);
            bits = reader_.Peek56();
        }
        ++perLength[bits & 7];
        bits >>= 3;
    }
    int left = 1;
    for (unsigned length = 1; length < perLength.size(); ++length) {
        left = left * 2 - static_cast<int>(perLength[length]);
        if (left < 0) return false;
    }
    return left == 0;
}

std::optional<std::uint64_t> DeflateWalker::FixedBlockEnd(std::uint64_t bit) {
    if (fixedEnds_.empty()) fixedEnds_.resize(kKnownEnds);
    fixedPath_.clear();
    const HuffmanTable& literals = FixedLiteralTable();
    const HuffmanTable& distances = FixedDistanceTable();
    std::uint64_t end = kNoEnd;
    for (std::uint64_t at = bit;;) {
        if (at > reader_.TotalBits()) break;
        const KnownEnd& known = fixedEnds_[at & (kKnownEnds - 1)];
        if (known.key == at + 1) {
            end = known.end;
            break;
        }
        if (fixedPath_.size() == kLongestPath) return at;  // let the walk decide
        fixedPath_.push_back(at);
        reader_.Seek(at);
        // A fixed-Huffman symbol with its extras takes at most 9 + 16 + 5 + 14
        // bits: one look at the data serves it whole.
        std::uint64_t bits = reader_.Peek56();
        const HuffmanTable::Entry literal = literals.Lookup(static_cast<std::uint32_t>(bits));
        at += literal.length;
        if (literal.symbol == 256) {
            end = at;
            break;
        }
        if (literal.symbol < 256) continue;
        const unsigned index = literal.symbol - 257u;
        if (index >= variant_.lengthBase.size()) break;
        bits >>= literal.length + variant_.lengthExtra[index];
        const HuffmanTable::Entry distance = distances.Lookup(static_cast<std::uint32_t>(bits));
        if (distance.symbol >= variant_.distanceCodes) break;
        at += std::uint64_t{variant_.lengthExtra[index]} + distance.length +
              variant_.distanceExtra[distance.symbol];
    }
    for (const std::uint64_t at : fixedPath_) fixedEnds_[at & (kKnownEnds - 1)] = {at + 1, end};
    if (end == kNoEnd) return std::nullopt;
    return end;
}

}  // namespace kelvaro
