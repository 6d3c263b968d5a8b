/*
 * Turns an ExtractionOutcome into the text people read. DescribeOutcome starts with the name
 * OutcomeName gives, adds the fields that mean something for that kind, and puts the notes last
 * whatever the kind. Fields that do not belong to the kind are passed over, even when they are
 * set.
 */
#include "engine/extraction/extraction_outcome.h"

namespace kelvaro {

const char* OutcomeName(ExtractionOutcome::Kind kind) noexcept {
    using Kind = ExtractionOutcome::Kind;
    // The switch has no default, so a compiler that warns of unhandled enumerators can point at a
    // kind added without a name. A value outside the enumerators falls through to "unknown".
    switch (kind) {
        case Kind::Verified: return "verified";
        case Kind::CrcMismatch: return "CRC mismatch";
        case Kind::Unchecked: return "no CRC-32 to check";
        case Kind::CutShort: return "cut short";
        case Kind::DamagedData: return "damaged data";
        case Kind::Salvaged: return "salvaged";
        case Kind::MemoryLimit: return "memory limit";
        case Kind::ExpansionLimit: return "expansion limit";
        case Kind::ReadError: return "read error";
        case Kind::WriteFailed: return "write failed";
        case Kind::NotWritten: return "not written";
        case Kind::Stopped: return "stopped";
        case Kind::NotFound: return "not found";
        case Kind::SkippedByRule: return "skipped";
        case Kind::Encrypted: return "encrypted";
        case Kind::UnsupportedMethod: return "unsupported method";
        case Kind::NotCreated: return "not created";
    }
    return "unknown";
}

std::string DescribeOutcome(const ExtractionOutcome& outcome) {
    using Kind = ExtractionOutcome::Kind;
    std::string text = OutcomeName(outcome.kind);
    switch (outcome.kind) {
        case Kind::DamagedData:
            text += " at compressed byte " + std::to_string(outcome.damageOffset) + ", " +
                    std::to_string(outcome.bytesWritten) + " bytes written";
            break;
        case Kind::Salvaged:
            text += ": " + std::to_string(outcome.decodedBeforeDamage) +
                    " bytes before the damage, " + std::to_string(outcome.recoveredAfterDamage) +
                    " recovered after it, " + std::to_string(outcome.placeholders) +
                    " placeholders, " + std::to_string(outcome.unconfirmed) + " unconfirmed";
            // One clause for each damaged stretch: a range from 900 to 1000 adds "; compressed
            // bytes 900-1000 damaged".
            for (const DamagedRange& range : outcome.damagedRanges) {
                text += "; compressed bytes " + std::to_string(range.compressedBegin) + "-" +
                        std::to_string(range.compressedEnd) + " damaged";
            }
            if (!outcome.positionsKnown) text += "; the bytes after the damage follow in order";
            if (outcome.bitCorrected) text += "; one damaged bit corrected, size and CRC-32 match";
            break;
        case Kind::CutShort:
        case Kind::MemoryLimit:
        case Kind::Stopped:
            text += ", " + std::to_string(outcome.bytesWritten) + " bytes written";
            break;
        case Kind::ReadError:
            // The ranges follow the name directly and the shared case below adds the rest, as in
            // "read error at bytes 4096-8192 of the archive: <detail>, 800 bytes written". The
            // fallthrough keeps that order.
            for (const ByteRange& range : outcome.unreadable) {
                text += " at bytes " + std::to_string(range.begin) + "-" +
                        std::to_string(range.end) + " of the archive";
            }
            [[fallthrough]];
        case Kind::ExpansionLimit:
        case Kind::WriteFailed:
            if (!outcome.detail.empty()) text += ": " + outcome.detail;
            text += ", " + std::to_string(outcome.bytesWritten) + " bytes written";
            break;
        case Kind::NotFound:
        case Kind::SkippedByRule:
        case Kind::NotWritten:
        case Kind::NotCreated:
            if (!outcome.detail.empty()) text += ": " + outcome.detail;
            break;
        // Verified, CrcMismatch, Unchecked, Encrypted and UnsupportedMethod have nothing to add to
        // their name; a detail set for them is not shown.
        default:
            break;
    }
    for (const std::string& note : outcome.notes) text += "; " + note;
    return text;
}

}  // namespace kelvaro
