#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Deflate streams as several encoders write them, damaged in the ways data is
// damaged in the wild, for measuring salvage and checking its promise.
namespace kelvaro::test {

using Bytes = std::vector<std::uint8_t>;

// Prose, CSV rows, log lines and binary records; never a '?' byte, so that a
// placeholder can never pass for a byte of them.
enum class CorpusContent { Text, Csv, Log, Binary };
const char* ContentName(CorpusContent content);
Bytes MakeCorpusContent(CorpusContent content, std::size_t size, std::uint32_t seed);

// zlib's raw deflate; Info-ZIP's zip, gzip and 7-Zip run at test time, their
// raw deflate data taken out of what they write.
enum class Encoder { Zlib, InfoZip, Gzip, SevenZip };
const char* EncoderName(Encoder encoder);
// Whether the encoder's program is installed (zlib always is).
bool EncoderAvailable(Encoder encoder);
// Raw deflate of data at level 1 to 9. Throws std::runtime_error when the
// encoder's program fails.
Bytes DeflateWith(Encoder encoder, const Bytes& data, int level);
// What zlib alone makes of raw deflate data, at most limit bytes: up to its
// first error, or the whole stream.
Bytes PlainDecode(const Bytes& compressed, std::size_t limit);

// Where the data of the only entry of a ZIP archive without a comment lies,
// found through its central directory.
struct EntryData {
    std::size_t offset = 0;
    std::size_t size = 0;
};
EntryData OnlyEntryData(const std::string& archive);

// Zeros over a stretch, random bytes written over it, or bits flipped in it.
enum class DamageKind { Zeros, RandomBytes, BitFlips };
const char* DamageName(DamageKind kind);
struct Damage {
    DamageKind kind = DamageKind::Zeros;
    std::size_t offset = 0;
    std::size_t length = 0;  // bytes of the stretch
    std::uint32_t seed = 0;  // of the random bytes or the bits flipped
};
// For bit flips, one to eight bits of the stretch are flipped.
void ApplyDamage(Bytes& data, const Damage& damage);

}  // namespace kelvaro::test
