/*
 * Packs each outcome of a save into a small record and rebuilds the outcome on request. Add copies
 * the plain numbers, appends the name to one shared string and keeps the whole outcome only when
 * the record could not reproduce it; Outcome reverses this. Outcome needs the same folder that Add
 * was given, because a path that follows from the name is stored as a flag alone.
 */
#include "cli/saved_entries.h"

namespace kelvaro::cli {

namespace {

// Whether the outcome holds anything beyond what SavedEntry keeps of every entry.
bool SaysMore(const ExtractionOutcome& outcome) {
    return !outcome.IsVerified() || !outcome.detail.empty() || !outcome.notes.empty() ||
           !outcome.unreadable.empty() || !outcome.damagedRanges.empty() || outcome.destinationFull;
}

// The file an entry of that name is written to beneath folder, when nothing
// made the save choose another.
std::string NamedOutput(const std::filesystem::path& folder, std::string_view name) {
    std::string path = folder.native();
    path += '/';
    // Folder "/out" and name "a\b.txt" give "/out/a/b.txt".
    for (const char c : name) path += c == '\\' ? '/' : c;
    return path;
}

}  // namespace

void SavedEntries::Reserve(std::size_t count) {
    if (keepVerified_) entries_.reserve(count);
}

void SavedEntries::Add(std::size_t index, const CFileHeader& header,
                       const ExtractionOutcome& outcome, const std::filesystem::path& folder) {
    // Counting comes before the early return, so the totals include verified entries that are not
    // kept.
    ++added_;
    if (outcome.inRepairedArchive) ++inRepairedArchive_;
    if (outcome.IsVerified()) {
        ++verified_;
        if (!keepVerified_) return;
    }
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
    // An offset stays right when texts_ reallocates for later names; a stored view would dangle.
    entry.nameAt = texts_.size();
    entry.nameSize = static_cast<std::uint32_t>(header.fileName.size());
    texts_ += header.fileName;
    const std::string& output = outcome.outputPath.native();
    entry.outputIsName = !output.empty() && output == NamedOutput(folder, header.fileName);
    // An empty output path needs no copy, since Outcome leaves the path empty when outputIsName is
    // false.
    if (SaysMore(outcome) || (!output.empty() && !entry.outputIsName))
        entry.whole = std::make_unique<const ExtractionOutcome>(outcome);
}

// The view points into texts_, so a later Add may invalidate it.
std::string_view SavedEntries::Name(const SavedEntry& entry) const {
    return std::string_view(texts_).substr(entry.nameAt, entry.nameSize);
}

ExtractionOutcome SavedEntries::Outcome(const SavedEntry& entry,
                                        const std::filesystem::path& folder) const {
    if (entry.whole) return *entry.whole;
    ExtractionOutcome outcome;
    outcome.kind = entry.kind;
    outcome.bytesWritten = entry.bytesWritten;
    outcome.computedCrc32 = entry.computedCrc32;
    outcome.inRepairedArchive = entry.inRepairedArchive;
    if (entry.outputIsName) outcome.outputPath = NamedOutput(folder, Name(entry));
    return outcome;
}

}  // namespace kelvaro::cli
