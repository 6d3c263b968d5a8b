/*
 * Turns what the opening of an archive recorded about its structure into a list of findings, each
 * with a fixed code, a sentence for people and the offset, number or name it concerns. Diagnose
 * sets the order: transfer damage first, then missing or short parts, then the archive's own
 * records, and last a cut in the file. It reads only the structure it is given, not the archive.
 * Several findings can describe one damage from different sides, and the conditions in Diagnose
 * keep out those that would merely restate another.
 */
#include "cli/diagnosis.h"

#include "cli/entry_selection.h"
#include "engine/records/zip_format.h"

namespace kelvaro::cli {

namespace {

std::string Entries(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

// A cut at 5000 in the header of a/b.txt reads "file cut at offset 5000, inside the local header
// of entry a/b.txt". When the name is unknown, the sentence says "an entry" and the finding's
// entry field stays unset.
Finding CutFinding(const ArchiveStructure::Cut& cut) {
    const std::string name = SlashSeparated(cut.entryName);
    std::string where = cut.inHeader ? "inside the local header of " : "inside ";
    where += name.empty() ? std::string("an entry") : "entry " + name;
    Finding finding{"file_cut", "file cut at offset " + std::to_string(cut.offset) + ", " + where,
                    cut.offset, std::nullopt, std::nullopt, std::nullopt};
    if (!name.empty()) finding.entry = name;
    return finding;
}

// The end record counts the central directory's entries and bytes; the
// headers found before it should be those. Offsets are not compared: a
// prefix (a self-extractor's program) shifts them all without damage.
std::optional<std::string> EndRecordDisagreement(const StructureFindings& found) {
    // Both optionals are read without a test, so the caller must have an end record and at least
    // one central header. Only the first disagreement is told: a wrong count hides a wrong size.
    const EndRecord& end = *found.endRecord;
    if (end.entries != found.centralHeaders) {
        return "its end record counts " + Entries(end.entries) + ", " +
               std::to_string(found.centralHeaders) + " central headers were found";
    }
    const std::uint64_t first = *found.firstCentralHeader;
    // The first comparison guards the unsigned subtraction, which would wrap if the end record lay
    // before the first header. With the header at 1000 and the end record at 1500, a size of 500
    // agrees, while 480 is reported against the 500 bytes that lie between.
    if (end.position < first || end.position - first != end.centralSize) {
        return "its end record gives it " + std::to_string(end.centralSize) + " bytes, " +
               std::to_string(end.position > first ? end.position - first : 0) +
               " lie between its first header and the end record";
    }
    return std::nullopt;
}

void AddPartFindings(const SplitSet& set, std::vector<Finding>& findings) {
    for (const SetPart& part : set.parts) {
        const std::string name = part.path.filename().string();
        // A part that is absent is reported once, as missing, and its lacking bytes are not looked
        // at.
        if (!part.present) {
            findings.push_back({"part_missing", "part " + name + " missing", std::nullopt,
                                std::nullopt, std::nullopt, name});
        } else if (part.lacking > 0) {
            findings.push_back({"part_short",
                                "part " + name + " cut short: " + std::to_string(part.lacking) +
                                    " bytes missing at its end",
                                std::nullopt, part.lacking, std::nullopt, name});
        }
    }
}

std::string Bytes(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

void AddTransferFindings(const TransferFindings& transfer, std::vector<Finding>& findings) {
    if (const auto& repeat = transfer.repeatedStretch) {
        // The end is exclusive: a stretch from 4096 to 6144 is told as 2048 bytes from offset
        // 4096.
        const std::uint64_t length = repeat->end - repeat->begin;
        findings.push_back({"repeated_stretch",
                            "download resumed at the wrong offset: the " + Bytes(length) +
                                " from offset " + std::to_string(repeat->begin) +
                                " repeat those before them, read without them",
                            repeat->begin, std::nullopt, std::nullopt, std::nullopt});
    }
    if (const auto& zeros = transfer.zeroTail) {
        findings.push_back({"zero_tail",
                            "download stopped: the file ends in " + Bytes(zeros->end - zeros->begin) +
                                " of zeros from offset " + std::to_string(zeros->begin),
                            zeros->begin, std::nullopt, std::nullopt, std::nullopt});
    }
    using LineEnds = TransferFindings::LineEnds;
    // Must stay after the other two checks, since it leaves the function when the line ends were
    // not converted.
    if (transfer.lineEnds == LineEnds::Untouched) return;
    const std::string what = transfer.lineEnds == LineEnds::ReturnsAdded
                                 ? "a CR was put before every LF"
                                 : "the CR of CR LF pairs was taken out";
    findings.push_back({"line_ends_converted",
                        "line ends converted by a transfer in text mode: " + what + ", " +
                            Entries(transfer.entriesRestored) + " restored",
                        std::nullopt, transfer.entriesRestored, std::nullopt, std::nullopt});
}

}  // namespace

std::vector<Finding> Diagnose(const ArchiveStructure& structure) {
    std::vector<Finding> findings;
    AddTransferFindings(structure.transfer, findings);
    const StructureFindings& found = structure.found;
    // Taken before the parts are added, so that it stands for transfer damage alone. Read after
    // AddPartFindings, a missing part would count as well and change the early return below.
    const bool transferred = !findings.empty();
    AddPartFindings(structure.set, findings);
    // With no entry, no central header, no cut and no transfer damage, nothing shows that there
    // were records to lose. Only the findings on parts are returned, without claims of a missing
    // central directory or end record.
    if (structure.entries == 0 && found.centralHeaders == 0 && !structure.cut && !transferred)
        return findings;
    // The marker of a split archive's first part is no damage.
    const std::uint64_t marker = found.spanningMarker ? zip::kDescriptorSignature.size() : 0;
    // Without a local header the value is 0 and nothing is reported. The marker is four bytes
    // long, so a split archive whose first header is at 4 passes, while one at 100 is reported
    // with all 100 bytes, marker included.
    if (found.firstLocalHeader.value_or(0) > marker) {
        findings.push_back(
            {"bytes_before_first_header",
             std::to_string(*found.firstLocalHeader) + " bytes before the first local header",
             found.firstLocalHeader, std::nullopt, std::nullopt, std::nullopt});
    }
    // Missing and damaged exclude each other: the end record is compared only when central headers
    // were found, which EndRecordDisagreement depends on.
    if (found.centralHeaders == 0) {
        findings.push_back({"central_directory_missing", "central directory missing", std::nullopt,
                            std::nullopt, std::nullopt, std::nullopt});
    } else if (found.endRecord) {
        if (const auto why = EndRecordDisagreement(found)) {
            findings.push_back({"central_directory_damaged", "central directory damaged: " + *why,
                                std::nullopt, found.endRecord->entries, std::nullopt, std::nullopt});
        }
    }
    if (structure.notFound > 0) {
        findings.push_back({"central_directory_disagrees",
                            "central directory names " + Entries(structure.notFound) +
                                (structure.notFound == 1 ? " that was" : " that were") +
                                " not found",
                            std::nullopt, structure.notFound, std::nullopt, std::nullopt});
    }
    // Needs at least one central header. With none, every entry would lack one, and "central
    // directory missing" has already said so.
    if (found.centralHeaders > 0 && found.entriesWithoutCentralHeader > 0) {
        const std::size_t count = found.entriesWithoutCentralHeader;
        findings.push_back({"found_only_by_scan",
                            Entries(count) + " found only by the scan: no central header names " +
                                (count == 1 ? "it" : "them"),
                            std::nullopt, count, std::nullopt, std::nullopt});
    }
    // Independent of the central directory's state, so an archive that lost its whole tail gets
    // both findings.
    if (!found.endRecord) {
        findings.push_back(
            {"end_record_missing", "end record missing", std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    }
    if (structure.cut) findings.push_back(CutFinding(*structure.cut));
    return findings;
}

}  // namespace kelvaro::cli
