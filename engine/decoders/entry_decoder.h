#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace kelvaro {

// What one call of a decoder did.
struct DecodeStep {
    enum class Status {
        // Consumed input or produced output (or neither when it needs more
        // input than it was given): call again.
        Progress,
        // The compressed stream ended where its format says it ends.
        End,
        // The data cannot be decoded any further.
        DamagedData,
        // The stream asks for more memory than one entry may use.
        MemoryLimit,
    };
    Status status = Status::Progress;
    std::size_t consumed = 0;
    std::size_t produced = 0;
};

// What a single entry's decoder may allocate: headers of bzip2, LZMA and xz
// streams announce their dictionaries, and a hostile one announces gigabytes.
struct DecoderLimits {
    std::uint64_t maxMemory = std::uint64_t{1} << 30;
};

// Turns the compressed data of one entry into its bytes. The caller hands the
// data over in pieces of any size; each call consumes what it can of input
// and fills what it can of output. Bytes produced before damage are returned
// with the DamagedData status. A decoder is used for one entry only.
//
// Whatever the data, a call never reads or writes outside the spans it is
// given, and a call given input and room for output either consumes or
// produces something or ends with End, DamagedData or MemoryLimit: a caller
// that loops while there is progress cannot loop for ever. What a call after
// End, DamagedData or MemoryLimit returns is unspecified, but it is safe.
class EntryDecoder {
public:
    virtual ~EntryDecoder() = default;
    virtual DecodeStep Decode(std::span<const std::uint8_t> input,
                              std::span<std::uint8_t> output) = 0;
    // Asked once the entry's data has ended and the last call brought
    // nothing: whether the stream ended there. Formats that may hold several
    // frames or streams in a row end only with the data, between two of them;
    // the others say so by returning End, and answer false.
    virtual bool EndsWhereDataEnds() const { return false; }
    // The CRC-32 of everything produced so far, for a decoder that computes
    // it as it goes (the extraction then need not); nothing otherwise.
    virtual std::optional<std::uint32_t> Crc32() const { return std::nullopt; }
    // A check of the format's own (a frame checksum) that disagreed with the
    // bytes produced while the decoding went on, said in words; nothing when
    // every such check agreed or the format has none that decoding passes.
    virtual std::optional<std::string> InnerCheckNote() const { return std::nullopt; }
};

// The decoder of an entry's compression method (flag: its general purpose bit
// flag), or nothing when the method is not one the engine knows. Known:
// stored (0), deflated (8), Deflate64 (9), bzip2 (12), LZMA (14), Zstandard
// (93, and 20 as early archives number it) and xz (95). uncompressedSize is
// the entry's, when the archive gives one: LZMA data written without an end
// marker (bit 1 of flag clear) ends there; the other methods end by
// themselves.
std::unique_ptr<EntryDecoder> MakeEntryDecoder(
    std::uint16_t method, std::uint16_t flag, const DecoderLimits& limits,
    std::optional<std::uint64_t> uncompressedSize = std::nullopt);
// Whether MakeEntryDecoder has a decoder for the method.
bool IsKnownMethod(std::uint16_t method) noexcept;

}  // namespace kelvaro
