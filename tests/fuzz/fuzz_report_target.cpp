/*
 * Extracts each entry, gathers the outcomes into the command line's result structure, then renders
 * that as text and parses it again. A report that does not parse, or whose entry count differs
 * from the archive's, aborts the process, which a fuzzer records as a crash.
 */
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "cli/json_report.h"
#include "platform/file.h"
#include "tests/fuzz/fuzz_opening.h"
#include "tests/fuzz/fuzz_targets.h"

namespace kelvaro::test {

namespace fs = std::filesystem;

void FuzzReport(std::span<const std::uint8_t> bytes) {
    ForEachOpening(bytes, [](CZipArchive& archive, RepairMode mode, const fs::path& output) {
        cli::ArchiveResult result;
        result.path = FuzzScratchFolder() / "input.zip";
        result.saved = true;
        result.folder = output;
        for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
            CFileHeader header;
            archive.GetEntryInfo(i, header);
            try {
                archive.ExtractEntry(i, output, 65535);
            } catch (const CZipException&) {
            } catch (const platform::FileError&) {
            }
            // Added after failures too, straight after the extraction, because LastOutcome speaks
            // of the latest entry and the count below expects them all.
            result.entries.Add(i, header, archive.LastOutcome(), result.folder);
        }
        // Names and details come from the archive: whatever bytes they hold,
        // the report must stay JSON that a reader can take apart.
        const auto report = nlohmann::json::parse(cli::ReportText({&result, 1}, mode), nullptr, false);
        // The parser was told not to throw, so malformed text comes back as a discarded value.
        if (report.is_discarded()) std::abort();
        if (report["archives"][0]["entries"].size() != archive.EntryCount()) std::abort();
    });
}

}  // namespace kelvaro::test
