#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/archive_result.h"

namespace kelvaro::cli {

// After an archive's save: "archive.zip: 41 entries saved into out/archive: 38
// verified, 2 CRC mismatch, 1 cut short" ("41 entries tested" after a test;
// the count of each outcome, in the engine's order of outcomes, zero counts
// left out), then one indented line per entry that was not verified: its
// name with "/" separators and what became of it, then one per stretch of the
// archive that could not be read ("  unreadable: bytes 0-4096 of the
// archive"), then its diagnosis (WriteDiagnosis). An archive the save could not write at all gets
// "archive.zip: not saved: " and why. Names and paths are escaped.
void WriteSaveSummary(std::ostream& out, const ArchiveResult& result);

// "tarnwick-cli: archive.zip: no entry matches --only PATTERN", once for each
// of the patterns.
void WriteUnmatched(std::ostream& out, const ArchiveResult& result,
                    const std::vector<std::string>& patterns);

// After an archive's listing when nothing is saved: "archive.zip: 3 entries
// listed", then its diagnosis.
void WriteListingSummary(std::ostream& out, const ArchiveResult& result);

// One indented line for each thing wrong with the archive's records
// ("  central directory missing").
void WriteDiagnosis(std::ostream& out, const ArchiveResult& result);

}  // namespace kelvaro::cli
