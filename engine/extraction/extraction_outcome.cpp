#include "engine/extraction/extraction_outcome.h"

namespace kelvaro {

const char* OutcomeName(ExtractionOutcome::Kind kind) noexcept {
    using Kind = ExtractionOutcome::Kind;
    switch (kind) {
        case Kind::Verified: return "verified";
        case Kind::CrcMismatch: return "CRC mismatch";
        case Kind::Unchecked: return "no CRC-32 to check";
        case Kind::CutShort: return "cut short";
        case Kind::DamagedData: return "damaged data";
        case Kind::Salvaged: return "salvaged";
        case Kind::MemoryLimit: return "memory limit";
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
                    " placeholders";
            for (const DamagedRange& range : outcome.damagedRanges) {
                text += "; compressed bytes " + std::to_string(range.compressedBegin) + "-" +
                        std::to_string(range.compressedEnd) + " damaged";
            }
            if (!outcome.positionsKnown) text += "; the bytes after the damage follow in order";
            break;
        case Kind::CutShort:
        case Kind::MemoryLimit:
            text += ", " + std::to_string(outcome.bytesWritten) + " bytes written";
            break;
        case Kind::SkippedByRule:
        case Kind::NotCreated:
            if (!outcome.detail.empty()) text += ": " + outcome.detail;
            break;
        default:
            break;
    }
    return text;
}

}  // namespace kelvaro
