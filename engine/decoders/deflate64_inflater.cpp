#include "engine/decoders/deflate64_inflater.h"

#include <algorithm>
#include <cstring>

#include "engine/decoders/deflate_variant.h"

namespace kelvaro {

namespace {

constexpr unsigned kLiteralSymbols = 288, kDistanceSymbols = 32, kCodeLengthSymbols = 19;
constexpr unsigned kEndOfBlock = 256;
// A dynamic block may declare up to 286 literal/length codes; 286 and 287
// exist only in the fixed code, and never occur in valid data.
constexpr unsigned kMaxLiteralCount = 286;
constexpr unsigned kLiteralRootBits = 10, kDistanceRootBits = 8, kCodeLengthRootBits = 7;
constexpr unsigned kMaxCodeLengthCodeLength = 7;
// The fast loop refills twice per pair, 8 bytes read each time.
constexpr std::size_t kFastInput = 16;
// Matches are copied 8 bytes at a time and may write this far past their end.
constexpr std::size_t kCopySlack = 8;
constexpr std::size_t kDecodeArea = 4 * 65536;

// Copies a match of length bytes from distance bytes back; the source may
// overlap the destination, which repeats the bytes as deflate wants.
void CopyMatchBytes(std::uint8_t* destination, std::size_t distance, std::size_t length) {
    const std::uint8_t* source = destination - distance;
    if (distance >= kCopySlack) {
        for (std::size_t i = 0; i < length; i += kCopySlack)
            std::memcpy(destination + i, source + i, kCopySlack);
    } else if (distance == 1) {
        std::memset(destination, *source, length);
    } else {
        for (std::size_t i = 0; i < length; ++i) destination[i] = source[i];
    }
}

}  // namespace

std::size_t Deflate64Inflater::MemoryNeeded() {
    return kWindowSize + kDecodeArea + kCopySlack +
           HuffmanTable::MemoryNeeded(kCodeLengthRootBits, kCodeLengthSymbols) +
           HuffmanTable::MemoryNeeded(kLiteralRootBits, kLiteralSymbols) +
           HuffmanTable::MemoryNeeded(kDistanceRootBits, kDistanceSymbols);
}

Deflate64Inflater::Deflate64Inflater()
    : buffer_(kWindowSize + kDecodeArea + kCopySlack),
      capacity_(kWindowSize + kDecodeArea),
      codeLengthCodes_(kCodeLengthRootBits, kCodeLengthSymbols),
      literalCodes_(kLiteralRootBits, kLiteralSymbols),
      distanceCodes_(kDistanceRootBits, kDistanceSymbols) {}

std::size_t Deflate64Inflater::TakeOutput(std::span<std::uint8_t> output) noexcept {
    const std::size_t count = std::min(PendingOutput(), output.size());
    if (count > 0) std::memcpy(output.data(), buffer_.data() + taken_, count);
    taken_ += count;
    return count;
}

void Deflate64Inflater::Resume(std::span<const std::uint8_t> window, std::uint32_t bits,
                               unsigned count) noexcept {
    window = window.last(std::min(window.size(), kWindowSize));
    if (!window.empty()) std::memcpy(buffer_.data(), window.data(), window.size());
    write_ = taken_ = window.size();
    bits_ = bits;
    bitCount_ = count;
}

void Deflate64Inflater::SlideWindow() noexcept {
    if (write_ <= kWindowSize) return;
    std::memmove(buffer_.data(), buffer_.data() + write_ - kWindowSize, kWindowSize);
    write_ = taken_ = kWindowSize;
}

Deflate64Inflater::Result Deflate64Inflater::Inflate(std::span<const std::uint8_t>& input) {
    if (Room() < kMaxMatch) SlideWindow();
    while (true) {
        if (state_ == State::End) return Result::End;
        if (state_ == State::Damaged) return Result::DamagedData;
        if (Room() < kMaxMatch) return Result::OutputFull;
        if (state_ == State::Symbols && input.size() >= kFastInput) {
            DecodeFast(input);
            continue;
        }
        // A step stalls only with fewer bits than it needs, so while input
        // is left the next round reads more of it.
        if (!Step(input) && input.empty()) return Result::NeedInput;
    }
}

void Deflate64Inflater::Refill(std::span<const std::uint8_t>& input) noexcept {
    std::size_t used = 0;
    // Up to 63 bits: a whole byte more would not fit the 64-bit buffer's
    // shifts, and the fast refill counts on bitCount_ < 64.
    while (bitCount_ < 56 && used < input.size()) {
        bits_ |= std::uint64_t{input[used++]} << bitCount_;
        bitCount_ += 8;
    }
    input = input.subspan(used);
}

// Reads 8 bytes at once and keeps the whole bytes that fit. The bits of the
// next byte that land above bitCount_ are that byte's own, so reading it
// again later ORs in the same values.
void Deflate64Inflater::RefillFast(std::span<const std::uint8_t>& input) noexcept {
    std::uint64_t word = 0;
    std::memcpy(&word, input.data(), sizeof word);
    bits_ |= word << bitCount_;
    const unsigned bytes = (63 - bitCount_) >> 3;
    bitCount_ += bytes * 8;
    input = input.subspan(bytes);
}

bool Deflate64Inflater::Step(std::span<const std::uint8_t>& input) {
    Refill(input);
    switch (state_) {
        case State::BlockHeader:
            return ReadBlockHeader();
        case State::StoredLengths:
            return ReadStoredLengths();
        case State::StoredCopy:
            return CopyStored(input);
        case State::TableSizes:
            return ReadTableSizes();
        case State::CodeLengthCodes:
            return ReadCodeLengthCodes();
        case State::CodeLengths:
            return ReadCodeLengths();
        case State::Symbols:
            return ReadSymbol();
        case State::Distance:
            return ReadDistance();
        case State::MatchCopy:
            CopyMatch();
            return true;
        case State::End:
        case State::Damaged:
            return true;
    }
    return true;
}

bool Deflate64Inflater::ReadBlockHeader() {
    if (bitCount_ < 3) return false;
    lastBlock_ = Peek(1) != 0;
    const std::uint32_t type = Peek(3) >> 1;
    Drop(3);
    switch (type) {
        case 0:
            // Stored data starts at the next byte boundary.
            Drop(bitCount_ % 8);
            state_ = State::StoredLengths;
            break;
        case 1:
            UseFixedCodes();
            state_ = State::Symbols;
            break;
        case 2:
            state_ = State::TableSizes;
            break;
        default:
            Fail();
            break;
    }
    return true;
}

bool Deflate64Inflater::ReadStoredLengths() {
    if (bitCount_ < 32) return false;
    const std::uint32_t length = Peek(16);
    const std::uint32_t complement = (Peek(32) >> 16) ^ 0xFFFF;
    Drop(32);
    if (length != complement) {
        Fail();
        return true;
    }
    storedLeft_ = length;
    state_ = State::StoredCopy;
    return true;
}

bool Deflate64Inflater::CopyStored(std::span<const std::uint8_t>& input) {
    // The bit buffer holds whole bytes here (the block began at a byte
    // boundary); they come first.
    while (storedLeft_ > 0 && bitCount_ >= 8) {
        buffer_[write_++] = static_cast<std::uint8_t>(bits_);
        Drop(8);
        --storedLeft_;
    }
    if (storedLeft_ > 0) {
        // Clear what a fast refill left above the count: those bytes are
        // still in the input and are copied from there.
        bits_ = 0;
        const std::size_t count = std::min({std::size_t{storedLeft_}, Room(), input.size()});
        if (count == 0) return false;
        std::memcpy(buffer_.data() + write_, input.data(), count);
        write_ += count;
        storedLeft_ -= static_cast<std::uint32_t>(count);
        input = input.subspan(count);
    }
    if (storedLeft_ == 0) state_ = lastBlock_ ? State::End : State::BlockHeader;
    return true;
}

bool Deflate64Inflater::ReadTableSizes() {
    if (bitCount_ < 14) return false;
    literalCount_ = 257 + Peek(5);
    distanceCount_ = 1 + (Peek(10) >> 5);
    codeLengthCount_ = 4 + (Peek(14) >> 10);
    Drop(14);
    if (literalCount_ > kMaxLiteralCount) {
        Fail();
        return true;
    }
    index_ = 0;
    codeLengthLengths_.fill(0);
    state_ = State::CodeLengthCodes;
    return true;
}

bool Deflate64Inflater::ReadCodeLengthCodes() {
    while (index_ < codeLengthCount_) {
        if (bitCount_ < 3) return false;
        codeLengthLengths_[kCodeLengthOrder[index_++]] = static_cast<std::uint8_t>(Peek(3));
        Drop(3);
    }
    if (!codeLengthCodes_.Build(codeLengthLengths_)) {
        Fail();
        return true;
    }
    index_ = 0;
    state_ = State::CodeLengths;
    return true;
}

bool Deflate64Inflater::ReadCodeLengths() {
    const unsigned total = literalCount_ + distanceCount_;
    while (index_ < total) {
        const HuffmanTable::Entry entry = codeLengthCodes_.Lookup(bits_);
        if (!entry.Valid()) {
            // With fewer bits than the longest code, more input may still
            // make it one.
            if (bitCount_ < kMaxCodeLengthCodeLength) return false;
            Fail();
            return true;
        }
        if (entry.length > bitCount_) return false;
        if (entry.symbol < 16) {
            Drop(entry.length);
            lengths_[index_++] = static_cast<std::uint8_t>(entry.symbol);
            continue;
        }
        // 16: repeat the previous length 3-6 times; 17: 3-10 zeros; 18: 11-138 zeros.
        const unsigned extra = entry.symbol == 16 ? 2 : entry.symbol == 17 ? 3 : 7;
        const unsigned base = entry.symbol == 18 ? 11 : 3;
        if (entry.length + extra > bitCount_) return false;
        Drop(entry.length);
        const unsigned repeat = base + Peek(extra);
        Drop(extra);
        if ((entry.symbol == 16 && index_ == 0) || index_ + repeat > total) {
            Fail();
            return true;
        }
        const std::uint8_t value = entry.symbol == 16 ? lengths_[index_ - 1] : 0;
        std::fill_n(lengths_.begin() + index_, repeat, value);
        index_ += repeat;
    }
    const std::span<const std::uint8_t> lengths(lengths_.data(), total);
    // A block without an end-of-block code could never end.
    if (lengths[kEndOfBlock] == 0 || !literalCodes_.Build(lengths.first(literalCount_)) ||
        !distanceCodes_.Build(lengths.subspan(literalCount_))) {
        Fail();
        return true;
    }
    fixedCodesLoaded_ = false;
    state_ = State::Symbols;
    return true;
}

void Deflate64Inflater::UseFixedCodes() {
    if (fixedCodesLoaded_) return;
    std::array<std::uint8_t, kLiteralSymbols> literal{};
    std::fill(literal.begin(), literal.begin() + 144, 8);
    std::fill(literal.begin() + 144, literal.begin() + 256, 9);
    std::fill(literal.begin() + 256, literal.begin() + 280, 7);
    std::fill(literal.begin() + 280, literal.end(), 8);
    std::array<std::uint8_t, kDistanceSymbols> distance{};
    distance.fill(5);
    literalCodes_.Build(literal);
    distanceCodes_.Build(distance);
    fixedCodesLoaded_ = true;
}

bool Deflate64Inflater::ReadSymbol() {
    const HuffmanTable::Entry entry = literalCodes_.Lookup(bits_);
    if (!entry.Valid()) {
        if (bitCount_ < HuffmanTable::kMaxCodeLength) return false;
        Fail();
        return true;
    }
    if (entry.length > bitCount_) return false;
    if (entry.symbol < kEndOfBlock) {
        Drop(entry.length);
        buffer_[write_++] = static_cast<std::uint8_t>(entry.symbol);
        return true;
    }
    if (entry.symbol == kEndOfBlock) {
        Drop(entry.length);
        state_ = lastBlock_ ? State::End : State::BlockHeader;
        return true;
    }
    const unsigned code = entry.symbol - kEndOfBlock - 1;
    if (code >= kDeflate64.lengthBase.size()) {
        Fail();
        return true;
    }
    if (entry.length + kDeflate64.lengthExtra[code] > bitCount_) return false;
    Drop(entry.length);
    matchLength_ = kDeflate64.lengthBase[code] + Peek(kDeflate64.lengthExtra[code]);
    Drop(kDeflate64.lengthExtra[code]);
    state_ = State::Distance;
    return true;
}

bool Deflate64Inflater::ReadDistance() {
    const HuffmanTable::Entry entry = distanceCodes_.Lookup(bits_);
    if (!entry.Valid()) {
        if (bitCount_ < HuffmanTable::kMaxCodeLength) return false;
        Fail();
        return true;
    }
    const unsigned extra = kDeflate64.distanceExtra[entry.symbol];
    if (entry.length + extra > bitCount_) return false;
    Drop(entry.length);
    matchDistance_ = kDeflate64.distanceBase[entry.symbol] + Peek(extra);
    Drop(extra);
    // Before the start of the data: there is nothing to copy.
    if (matchDistance_ > write_) {
        Fail();
        return true;
    }
    state_ = State::MatchCopy;
    return true;
}

void Deflate64Inflater::CopyMatch() {
    const std::size_t count = std::min<std::size_t>(matchLength_, Room());
    CopyMatchBytes(buffer_.data() + write_, matchDistance_, count);
    write_ += count;
    matchLength_ -= static_cast<std::uint32_t>(count);
    if (matchLength_ == 0) state_ = State::Symbols;
}

void Deflate64Inflater::DecodeFast(std::span<const std::uint8_t>& input) {
    std::uint8_t* const out = buffer_.data();
    std::size_t write = write_;
    while (input.size() >= kFastInput && capacity_ - write >= kMaxMatch) {
        // After a refill at least 56 bits are at hand: enough for a code
        // and its extra bits (15 + 16), so no count is checked below.
        RefillFast(input);
        const HuffmanTable::Entry literal = literalCodes_.Lookup(bits_);
        if (!literal.Valid()) {
            Fail();
            break;
        }
        Drop(literal.length);
        if (literal.symbol < kEndOfBlock) {
            out[write++] = static_cast<std::uint8_t>(literal.symbol);
            continue;
        }
        if (literal.symbol == kEndOfBlock) {
            state_ = lastBlock_ ? State::End : State::BlockHeader;
            break;
        }
        const unsigned code = literal.symbol - kEndOfBlock - 1;
        if (code >= kDeflate64.lengthBase.size()) {
            Fail();
            break;
        }
        const std::size_t length = kDeflate64.lengthBase[code] + Peek(kDeflate64.lengthExtra[code]);
        Drop(kDeflate64.lengthExtra[code]);

        RefillFast(input);
        const HuffmanTable::Entry distanceCode = distanceCodes_.Lookup(bits_);
        if (!distanceCode.Valid()) {
            Fail();
            break;
        }
        Drop(distanceCode.length);
        const unsigned extra = kDeflate64.distanceExtra[distanceCode.symbol];
        const std::size_t distance = kDeflate64.distanceBase[distanceCode.symbol] + Peek(extra);
        Drop(extra);
        if (distance > write) {
            Fail();
            break;
        }
        CopyMatchBytes(out + write, distance, length);
        write += length;
    }
    write_ = write;
}

}  // namespace kelvaro
