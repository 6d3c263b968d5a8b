/*
 * Turns an archive's finished result into the lines a user reads after a save, a test or a
 * listing. The save summary builds a headline from counts per outcome, then details the entries
 * that were not verified, the unreadable stretches and the diagnosis, which goes through the same
 * function that ends a listing summary. The result is only read, so it must be complete before the
 * call. Names, paths and messages pass through EscapeControls, since they can hold control
 * characters that would disturb a terminal.
 */
#include "cli/archive_summary.h"

#include <map>
#include <string>

#include "cli/entry_selection.h"
#include "cli/terminal_text.h"

namespace kelvaro::cli {

namespace {

std::string EntriesText(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

}  // namespace

void WriteSaveSummary(std::ostream& out, const ArchiveResult& result) {
    // Ordered by the outcome's value, so the counts always come in one order.
    std::map<ExtractionOutcome::Kind, std::size_t> counts;
    for (const auto& entry : result.entries) {
        if (!entry.IsVerified()) ++counts[entry.kind];
    }
    // Stored only when above zero: the assignment creates the key, and a zero would then show in
    // the headline as "0 verified".
    if (const std::size_t verified = result.entries.Verified(); verified > 0)
        counts[ExtractionOutcome::Kind::Verified] = verified;
    // Ends the summary early, so neither counts nor a diagnosis follow the reason.
    if (!result.saveError.empty()) {
        out << EscapeControls(result.path.native())
            << ": not saved: " << EscapeControls(result.saveError) << '\n';
        return;
    }
    out << EscapeControls(result.path.native()) << ": " << EntriesText(result.entries.size());
    if (result.intoRepairedArchive) {
        out << ", " << result.entries.InRepairedArchive() << " in "
            << EscapeControls(result.repairedArchive.native());
    } else {
        out << (result.folder.empty() ? " tested"
                                      : " saved into " + EscapeControls(result.folder.native()));
    }
    // The first count follows a colon and later ones a comma. Without counts the loop does not run
    // and the line ends after the folder.
    const char* separator = ": ";
    for (const auto& [kind, count] : counts) {
        out << separator << count << ' ' << OutcomeName(kind);
        separator = ", ";
    }
    out << '\n';
    for (const auto& entry : result.entries) {
        if (entry.IsVerified()) continue;
        out << "  " << EscapeControls(SlashSeparated(result.entries.Name(entry))) << ": "
            << EscapeControls(DescribeOutcome(result.entries.Outcome(entry, result.folder)))
            << '\n';
    }
    for (const ByteRange& range : result.unreadable) {
        out << "  unreadable: bytes " << range.begin << '-' << range.end << " of the archive\n";
    }
    WriteDiagnosis(out, result);
}

void WriteDiagnosis(std::ostream& out, const ArchiveResult& result) {
    for (const Finding& finding : result.diagnosis)
        out << "  " << EscapeControls(finding.message) << '\n';
}

void WriteUnmatched(std::ostream& out, const ArchiveResult& result,
                    const std::vector<std::string>& patterns) {
    for (const std::string& pattern : patterns) {
        out << "tarnwick-cli: " << EscapeControls(result.path.native())
            << ": no entry matches --only \"" << EscapeControls(pattern) << "\"\n";
    }
}

void WriteListingSummary(std::ostream& out, const ArchiveResult& result) {
    // An archive that was never listed has no count and reads as "0 entries listed".
    out << EscapeControls(result.path.native()) << ": "
        << EntriesText(static_cast<std::size_t>(result.listedEntries.value_or(0))) << " listed\n";
    WriteDiagnosis(out, result);
}

}  // namespace kelvaro::cli
