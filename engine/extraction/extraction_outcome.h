#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/salvage/damaged_range.h"
#include "engine/storage/byte_range.h"

namespace kelvaro {

// What became of one entry that ExtractEntry was asked to write. Only a
// verified entry can be trusted: zlib does not notice most damage inside a
// deflate stream, it goes on producing wrong bytes, and only the CRC-32 of
// what was written tells.
struct ExtractionOutcome {
    enum class Kind {
        Verified,           // written whole: size and CRC-32 equal the entry's
        CrcMismatch,        // written to its size, but the CRC-32 differs
        Unchecked,          // written to the end of its data; its sizes and CRC-32 were lost
        CutShort,           // the data ended before the entry's size was reached
        DamagedData,        // the decoder failed; what came before is written
        Salvaged,           // decoded past damage; placeholders stand for the bytes lost
        MemoryLimit,        // the stream asked for more memory than an entry may use
        ExpansionLimit,     // stopped: without sizes, its output grew past the limit
        ReadError,          // the archive could not be read inside its data (see unreadable)
        WriteFailed,        // the output could not be written (the system's message in detail)
        NotWritten,         // not tried: the destination had no room left
        Stopped,            // a stop request ended it midway; what came before is written
        NotFound,           // a central record names it, and nothing of it was recovered
        SkippedByRule,      // passed over on purpose (see detail)
        Encrypted,          // cipher text: not written
        UnsupportedMethod,  // a compression method the engine does not know: not written
        NotCreated,         // nothing could be written (see detail)
    };

    Kind kind = Kind::NotCreated;
    // Why, for SkippedByRule, NotCreated, ReadError, WriteFailed, NotWritten,
    // ExpansionLimit and a NotFound on a missing part of a split set ("no name", "a link stands in the way", the system's
    // message...); empty otherwise.
    std::string detail;
    // Witnesses that disagree without deciding the outcome, said in the
    // report: a size field that the stream's end contradicts, an inner
    // checksum that disagrees with a matching CRC-32.
    std::vector<std::string> notes;
    // For ReadError: the stretches of the archive file that could not be read.
    std::vector<ByteRange> unreadable;
    std::filesystem::path outputPath;  // empty when nothing was created
    // Written as an entry of a repaired archive (WriteRepairedEntry).
    bool inRepairedArchive = false;
    // The destination had no room left (no space or no inode) for this entry:
    // the entries after it would fail the same way.
    bool destinationFull = false;
    std::uint64_t bytesWritten = 0;
    std::uint32_t computedCrc32 = 0;  // of the bytes written
    // For DamagedData: how far into the entry's compressed data the decoder
    // got before it failed.
    std::uint64_t damageOffset = 0;

    // For Salvaged: the sound bytes before the first damage, the known bytes
    // decoded after it, the placeholders written, the bytes kept unconfirmed
    // inside damaged ranges (the damaged stream decoded them, but they may be
    // wrong), whether the bytes after damage stand at their true offsets (or
    // only in order), and each damaged stretch.
    std::uint64_t decodedBeforeDamage = 0;
    std::uint64_t recoveredAfterDamage = 0;
    std::uint64_t placeholders = 0;
    std::uint64_t unconfirmed = 0;
    bool positionsKnown = true;
    std::vector<DamagedRange> damagedRanges;
    // For Salvaged: the damage was one flipped bit, changed back, and the
    // entry's size and CRC-32 now match what was written.
    bool bitCorrected = false;

    bool IsVerified() const noexcept { return kind == Kind::Verified; }
};

// The outcome's name as the log and the command line print it: "verified",
// "CRC mismatch", "cut short", "damaged data", "salvaged", ...
const char* OutcomeName(ExtractionOutcome::Kind kind) noexcept;
// The name with what qualifies it, e.g. "damaged data at compressed byte
// 1234, 800 bytes written" or "not created: a link stands in the way".
std::string DescribeOutcome(const ExtractionOutcome& outcome);

}  // namespace kelvaro
