/*
 * Builds the recovery report as JSON in two stages, so that WriteReportText holds the JSON of only
 * one entry at a time. ArchiveJson first makes an object for each archive with its list of entries
 * empty, and the dump of these objects is the outline. WriteReportText then copies the outline to
 * write and, at each empty list, has WriteEntries put that archive's entries instead. The splicing
 * works on text, so the indent of the dump, kEntriesPlace and kEntryIndent must change together.
 * ReportText gathers the same pieces into one string.
 */
#include "cli/json_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/cli_options.h"

namespace kelvaro::cli {

namespace {

// Keys keep the order in which they are written, so the report reads from the
// archive down to its entries' outcomes.
using Json = nlohmann::ordered_json;

Json PathOrNull(const std::filesystem::path& path) {
    return path.empty() ? Json(nullptr) : Json(path.native());
}

Json RangesJson(std::span<const ByteRange> ranges) {
    Json list = Json::array();
    for (const ByteRange& range : ranges)
        list.push_back({{"begin", range.begin}, {"end", range.end}});
    return list;
}

Json DiagnosisJson(std::span<const Finding> findings) {
    Json list = Json::array();
    for (const Finding& finding : findings) {
        Json item = {{"kind", finding.kind}, {"message", finding.message}};
        // Tests whether a value is present, not what it is: a count of 0 is written, an absent one
        // leaves its key out.
        if (finding.offset) item["offset"] = *finding.offset;
        if (finding.count) item["count"] = *finding.count;
        if (finding.entry) item["entry"] = *finding.entry;
        if (finding.part) item["part"] = *finding.part;
        list.push_back(std::move(item));
    }
    return list;
}

Json SalvageJson(const ExtractionOutcome& outcome) {
    Json ranges = Json::array();
    for (const DamagedRange& range : outcome.damagedRanges) {
        ranges.push_back({{"compressed_begin", range.compressedBegin},
                          {"compressed_end", range.compressedEnd},
                          {"output_begin", range.outputBegin},
                          {"output_end", range.outputEnd}});
    }
    return {{"decoded_before_damage", outcome.decodedBeforeDamage},
            {"recovered_after_damage", outcome.recoveredAfterDamage},
            {"placeholders", outcome.placeholders},
            {"unconfirmed", outcome.unconfirmed},
            {"positions_known", outcome.positionsKnown},
            {"bit_corrected", outcome.bitCorrected},
            {"damaged_ranges", std::move(ranges)}};
}

Json EntryJson(const ArchiveResult& result, const SavedEntry& saved) {
    const ExtractionOutcome outcome = result.entries.Outcome(saved, result.folder);
    Json entry = {
        {"index", saved.index},
        {"name", result.entries.Name(saved)},
        {"output_path", PathOrNull(outcome.outputPath)},
        {"method", saved.method},
        {"compressed_size", saved.compressedSize},
        {"uncompressed_size", saved.uncompressedSize},
        {"stored_crc32", saved.storedCrc32},
        {"bytes_written", outcome.bytesWritten},
        {"computed_crc32", outcome.computedCrc32},
        {"outcome", OutcomeName(outcome.kind)},
    };
    // The key appears only in a run that makes repaired archives. It is false for every entry when
    // the archive has no repaired path, whatever the entry's own outcome says.
    if (result.intoRepairedArchive) {
        entry["in_repaired_archive"] =
            outcome.inRepairedArchive && !result.repairedArchive.empty();
    }
    if (!outcome.detail.empty()) entry["detail"] = outcome.detail;
    if (!outcome.notes.empty()) entry["notes"] = outcome.notes;
    if (!outcome.unreadable.empty()) entry["unreadable"] = RangesJson(outcome.unreadable);
    // Written for this kind even when the offset is 0; for other kinds the key is absent, so a
    // reader cannot take a 0 there for a position.
    if (outcome.kind == ExtractionOutcome::Kind::DamagedData)
        entry["damage_offset"] = outcome.damageOffset;
    if (outcome.kind == ExtractionOutcome::Kind::Salvaged) entry["salvage"] = SalvageJson(outcome);
    return entry;
}

// Path, mode, folder, code_page, diagnosis and entries are present for every archive, with null
// for an empty folder or code page; the error keys appear only when they have text.
Json ArchiveJson(const ArchiveResult& result, RepairMode mode) {
    Json archive = {
        {"path", result.path.native()},
        {"mode", ModeName(mode)},
        {"folder", PathOrNull(result.folder)},
        {"code_page", result.nameCodePage.empty() ? Json(nullptr) : Json(result.nameCodePage)},
    };
    if (result.intoRepairedArchive) archive["repaired_archive"] = PathOrNull(result.repairedArchive);
    if (!result.problem.empty()) archive["error"] = result.problem;
    if (!result.saveError.empty()) archive["save_error"] = result.saveError;
    if (!result.unreadable.empty()) archive["unreadable"] = RangesJson(result.unreadable);
    archive["diagnosis"] = DiagnosisJson(result.diagnosis);
    archive["entries"] = Json::array();  // written in its place, entry by entry
    return archive;
}

std::string Dumped(const Json& json) {
    // Without replace, the dump would throw on a name or path that is not valid UTF-8, and no
    // report would come out.
    return json.dump(2, ' ', false, Json::error_handler_t::replace);
}

// An empty list of entries as the outline of the report shows it; no string
// of the report holds these quotes unescaped.
constexpr std::string_view kEntriesPlace = "\"entries\": []";
// Where the entries of an archive stand in the report.
constexpr std::string_view kEntryIndent = "        ";

// The entries of one archive, each dumped alone and indented to its place.
void WriteEntries(const ArchiveResult& result,
                  const std::function<void(std::string_view)>& write) {
    if (result.entries.empty()) {
        write(kEntriesPlace);
        return;
    }
    write("\"entries\": [");
    // The separator goes before each entry, so that no comma follows the last one.
    const char* separator = "\n";
    for (const SavedEntry& saved : result.entries) {
        std::string text = separator;
        const std::string entry = Dumped(EntryJson(result, saved));
        std::size_t lineStart = 0;
        while (lineStart < entry.size()) {
            // Cutting at newlines is sound because the dump escapes those inside strings. The last
            // line has none: find gives npos, min makes it the size, and lineStart then passes the
            // end and stops the loop.
            const std::size_t lineEnd = std::min(entry.find('\n', lineStart), entry.size());
            text += kEntryIndent;
            text.append(entry, lineStart, lineEnd - lineStart);
            if (lineEnd < entry.size()) text += '\n';
            lineStart = lineEnd + 1;
        }
        write(text);
        separator = ",\n";
    }
    // Six spaces put the bracket under its key: "archives" is indented by 2, its objects by 4,
    // their keys by 6 and the entries by 8.
    write("\n      ]");
}

}  // namespace

void WriteReportText(std::span<const ArchiveResult> results, RepairMode mode,
                     const std::function<void(std::string_view)>& write) {
    // The outline, with every list of entries empty, is small; each list is
    // written into its place.
    Json archives = Json::array();
    for (const auto& result : results) archives.push_back(ArchiveJson(result, mode));
    const Json report = {{"archives", std::move(archives)}};
    const std::string outline = Dumped(report) + '\n';
    std::size_t written = 0;
    for (const auto& result : results) {
        // The outline has one empty list per archive, in the order of results, so the search from
        // the end of the last place finds the list of this very archive. Starting at 0 again would
        // find the first archive's list each time.
        const std::size_t place = outline.find(kEntriesPlace, written);
        write(std::string_view(outline).substr(written, place - written));
        WriteEntries(result, write);
        written = place + kEntriesPlace.size();
    }
    // The rest after the last list, or the whole outline when there are no results.
    write(std::string_view(outline).substr(written));
}

std::string ReportText(std::span<const ArchiveResult> results, RepairMode mode) {
    std::string text;
    WriteReportText(results, mode, [&text](std::string_view piece) { text += piece; });
    return text;
}

}  // namespace kelvaro::cli
