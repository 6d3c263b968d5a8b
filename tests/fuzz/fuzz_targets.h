#pragma once

#include <cstdint>
#include <span>

// The fuzz targets. Each takes any bytes and, whatever they are, must neither
// crash nor hang; engine errors are expected and swallowed. A target aborts
// only when the engine breaks a promise of its own (a report that is not
// JSON, an outcome that disagrees with the file on disk).
namespace kelvaro::test {

// Opens the bytes as an archive in both repair modes, lists every entry and
// extracts it into a scratch folder; then hands the same bytes, as an
// entry's compressed data, to the decoder of every compression method, so
// that each is reached whatever methods the entries name.
void FuzzArchive(std::span<const std::uint8_t> bytes);

// The same opening with salvage switched on, so that damaged deflated
// entries go through the block search and the salvaging decoder.
void FuzzSalvage(std::span<const std::uint8_t> bytes);

// Writes every entry through the run-ahead extraction with every stored or
// deflated entry worth a second thread, however small.
void FuzzRunAhead(std::span<const std::uint8_t> bytes);

// The first byte picks a decoder and the sizes of the pieces it is fed; the
// rest is an entry's compressed data.
void FuzzDecoder(std::span<const std::uint8_t> bytes);

// Extracts every entry, writes the command line's report of them and reads
// it back: it must be JSON that accounts for every entry.
void FuzzReport(std::span<const std::uint8_t> bytes);

}  // namespace kelvaro::test
