#include "cli/saved_entries.h"

namespace kelvaro::cli {

namespace {

// Whether the outcome holds anything beyond what SavedEntry keeps of every entry.
bool SaysMore(const ExtractionOutcome& outcome) {
    return !outcome.IsVerified() || !outcome.detail.empty() || !outcome.notes.empty() ||
           !outcome.unreadable.empty() || !outcome.damagedRanges.empty() || outcome.destinationFull;
}

}  // namespace

void SavedEntries::Add(std::size_t index, const CFileHeader& header,
                       const ExtractionOutcome& outcome, const std::filesystem::path& folder) {
    SavedEntry& entry = entries_.emplace_back();
    entry.index = index;
    entry.compressedSize = header.compressedSize;
    entry.uncompressedSize = header.uncompressedSize;
    entry.bytesWritten = outcome.bytesWritten;
    entry.storedCrc32 = header.crc32;
    entry.computedCrc32 = outcome.computedCrc32;
    entry.method = header.method;
    entry.kind = outcome.kind;
    entry.inRepairedArchive = outcome.inRepairedArchive;
    entry.name = Keep(header.fileName);
    std::string_view output = outcome.outputPath.native();
    const std::string_view inside = folder.native();
    entry.outputInFolder = !inside.empty() && output.starts_with(inside);
    if (entry.outputInFolder) output.remove_prefix(inside.size());
    entry.outputPath = Keep(output);
    if (SaysMore(outcome)) entry.whole = std::make_unique<const ExtractionOutcome>(outcome);
}

std::string_view SavedEntries::Name(const SavedEntry& entry) const {
    return Text(entry.name);
}

ExtractionOutcome SavedEntries::Outcome(const SavedEntry& entry,
                                        const std::filesystem::path& folder) const {
    if (entry.whole) return *entry.whole;
    ExtractionOutcome outcome;
    outcome.kind = entry.kind;
    outcome.bytesWritten = entry.bytesWritten;
    outcome.computedCrc32 = entry.computedCrc32;
    outcome.inRepairedArchive = entry.inRepairedArchive;
    std::string output(entry.outputInFolder ? folder.native() : std::string());
    output += Text(entry.outputPath);
    outcome.outputPath = std::move(output);
    return outcome;
}

SavedEntry::TextSpan SavedEntries::Keep(std::string_view text) {
    const SavedEntry::TextSpan span{texts_.size(), static_cast<std::uint32_t>(text.size())};
    texts_ += text;
    return span;
}

std::string_view SavedEntries::Text(SavedEntry::TextSpan span) const {
    return std::string_view(texts_).substr(span.at, span.size);
}

}  // namespace kelvaro::cli
