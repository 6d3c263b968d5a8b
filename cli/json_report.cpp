#include "cli/json_report.h"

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
            {"positions_known", outcome.positionsKnown},
            {"damaged_ranges", std::move(ranges)}};
}

Json EntryJson(const ArchiveResult& result, const SavedEntry& saved) {
    const CFileHeader& header = saved.header;
    const ExtractionOutcome& outcome = saved.outcome;
    Json entry = {
        {"index", saved.index},
        {"name", header.fileName},
        {"output_path", PathOrNull(outcome.outputPath)},
        {"method", header.method},
        {"compressed_size", header.compressedSize},
        {"uncompressed_size", header.uncompressedSize},
        {"stored_crc32", header.crc32},
        {"bytes_written", outcome.bytesWritten},
        {"computed_crc32", outcome.computedCrc32},
        {"outcome", OutcomeName(outcome.kind)},
    };
    if (result.intoRepairedArchive) {
        entry["in_repaired_archive"] =
            outcome.inRepairedArchive && !result.repairedArchive.empty();
    }
    if (!outcome.detail.empty()) entry["detail"] = outcome.detail;
    if (!outcome.notes.empty()) entry["notes"] = outcome.notes;
    if (!outcome.unreadable.empty()) entry["unreadable"] = RangesJson(outcome.unreadable);
    if (outcome.kind == ExtractionOutcome::Kind::DamagedData)
        entry["damage_offset"] = outcome.damageOffset;
    if (outcome.kind == ExtractionOutcome::Kind::Salvaged) entry["salvage"] = SalvageJson(outcome);
    return entry;
}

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
    Json entries = Json::array();
    for (const auto& saved : result.entries) entries.push_back(EntryJson(result, saved));
    archive["entries"] = std::move(entries);
    return archive;
}

}  // namespace

std::string ReportText(std::span<const ArchiveResult> results, RepairMode mode) {
    Json archives = Json::array();
    for (const auto& result : results) archives.push_back(ArchiveJson(result, mode));
    const Json report = {{"archives", std::move(archives)}};
    return report.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
}

}  // namespace kelvaro::cli
