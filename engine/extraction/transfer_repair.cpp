// Reading an archive as it was before a transfer damaged it: a download
// resumed at the wrong offset or stopped in a file made at its full size, a
// transfer in text mode that changed its line ends. Each leaves the archive's
// records disagreeing with where its headers stand; a copy of the archive
// with the damage undone takes its place when its records agree better.
#include <algorithm>
#include <array>

#include "engine/decoders/line_end_search.h"
#include "engine/extraction/zip_archive.h"
#include "engine/records/zip_format.h"
#include "engine/scan/descriptor_index.h"
#include "engine/scan/scan_reader.h"
#include "engine/scan/transfer_marks.h"
#include "engine/storage/corrected_copy.h"

namespace kelvaro {
namespace {

using LineEnds = TransferFindings::LineEnds;

using zip::kZip64EndSignature;

// The central directory's own place, as the end record gives it, when the
// directory stands elsewhere: that place counted from the file's start, or
// from its first local header (a prefix the writer did not count).
std::optional<StructureFindings::Misplaced> MisplacedDirectory(const CBigFile& file,
                                                               const StructureFindings& found) {
    if (!found.endRecord || !found.firstCentralHeader) return std::nullopt;
    // The offset is the end record's field at 16, or the Zip64 record's at 48.
    std::array<std::uint8_t, 8> field{};
    const std::uint64_t position = found.endRecord->position;
    std::array<std::uint8_t, 4> signature{};
    if (file.ReadAt(position, signature.data(), signature.size()) != signature.size())
        return std::nullopt;
    const bool wide = zip::Matches(signature.data(), kZip64EndSignature);
    if (file.ReadAt(position + (wide ? 48 : 16), field.data(), wide ? 8 : 4) != (wide ? 8u : 4u))
        return std::nullopt;
    const std::uint64_t named = wide ? zip::Read64(field.data()) : zip::Read32(field.data());
    const std::uint64_t at = *found.firstCentralHeader;
    if (at == named || at == named + found.firstLocalHeader.value_or(0)) return std::nullopt;
    return StructureFindings::Misplaced{named, at};
}

// Central records that name no header where they say, entries they name that
// were not found at all, entries no central record names although there are
// some, central records the end record counts that are not there, and a
// central directory that is not where the end record says.
std::size_t Disagreements(const CCentralDir& dir, const CBigFile& file) {
    const StructureFindings& found = dir.Structure();
    const auto notFound = std::count_if(
        dir.Unrecovered().begin(), dir.Unrecovered().end(),
        [](const UnrecoveredEntry& entry) { return entry.why == UnrecoveredEntry::Why::NotFound; });
    const std::uint64_t counted = found.endRecord ? found.endRecord->entries : 0;
    const std::uint64_t uncounted =
        counted > found.centralHeaders ? counted - found.centralHeaders : 0;
    return found.misplacedHeaders.size() + static_cast<std::size_t>(notFound) +
           (found.centralHeaders > 0 ? found.entriesWithoutCentralHeader : 0) +
           static_cast<std::size_t>(uncounted) + (MisplacedDirectory(file, found) ? 1 : 0);
}

// A resumed download sets every header after the repeat back by its length:
// the first record found later than its offset names tells both.
std::optional<ByteRange> RepeatedStretch(const CBigFile& file,
                                         const StructureFindings& found) {
    std::vector<StructureFindings::Misplaced> misplaced = found.misplacedHeaders;
    if (const auto directory = MisplacedDirectory(file, found)) misplaced.push_back(*directory);
    const auto first =
        std::min_element(misplaced.begin(), misplaced.end(),
                         [](const auto& a, const auto& b) { return a.named < b.named; });
    if (first == misplaced.end() || first->found <= first->named) return std::nullopt;
    return FindRepeatedStretch(file, first->named, first->found - first->named);
}

// A prefix the writer did not count (a self-extractor's program, junk in
// front) sets every header late by its length and nothing else: the records
// agree with one another once it is counted, and no transfer is to blame.
bool OnlyUncountedPrefix(const CCentralDir& dir, const CBigFile& file) {
    const StructureFindings& found = dir.Structure();
    const std::uint64_t prefix = found.firstLocalHeader.value_or(0);
    const auto& misplaced = found.misplacedHeaders;
    return !misplaced.empty() &&
           std::all_of(misplaced.begin(), misplaced.end(),
                       [prefix](const auto& m) { return m.found == m.named + prefix; }) &&
           Disagreements(dir, file) == misplaced.size();
}

ByteEdits Leaving(ByteRange stretch) {
    ByteEdits edits;
    edits.removed.push_back(stretch);
    return edits;
}

// Far more CR LF pairs than chance makes in compressed data, or none where
// chance makes some; the archive's records decide whether a correction is kept.
constexpr std::uint64_t kFewestLineFeeds = 16;
bool ReturnsAdded(const LineEndCounts& counts) {
    return counts.lineFeeds >= kFewestLineFeeds &&
           counts.afterCarriageReturn * 100 >= counts.lineFeeds * 99;
}
bool ReturnsLost(const LineEndCounts& counts) {
    return counts.lineFeeds > 0 && counts.afterCarriageReturn * 1024 < counts.lineFeeds;
}

// Where an entry's data starts, by its own local header.
std::optional<std::uint64_t> DataStart(ScanReader& reader, const CFileHeader& entry) {
    const auto header = reader.View(entry.localHeaderOffset, zip::kLocalHeaderSize);
    if (header.size() < zip::kLocalHeaderSize) return std::nullopt;
    return entry.localHeaderOffset + zip::kLocalHeaderSize +
           zip::Read16(header.data() + zip::local::kNameLength) +
           zip::Read16(header.data() + zip::local::kExtraLength);
}

// Where the data that the entries found claim by their own sizes ends: zeros
// before it are an entry's data (a stored file of zeros, cut short), not the
// unwritten rest of a file made at its full size. An entry whose size its
// header does not give claims everything after it.
std::uint64_t ClaimedEnd(const CCentralDir& dir, ScanReader& reader) {
    std::uint64_t end = 0;
    for (std::size_t index = 0; index < dir.EntryCount(); ++index) {
        const CFileHeader& entry = dir[index];
        if (entry.sizesUnknown) return reader.Length();
        const std::uint64_t start =
            DataStart(reader, entry).value_or(entry.localHeaderOffset + zip::kLocalHeaderSize);
        end = std::max(end, zip::SaturatingAdd(start, entry.compressedSize));
    }
    return end;
}

// Where the data of an entry with a data descriptor ends, given that the
// descriptor ends at end: the descriptor is taken in each of its forms (with
// or without its signature, 4- or 8-byte sizes) and kept in the one that
// holds the entry's CRC-32 and sizes. Nothing when none does.
std::optional<std::uint64_t> DataEndBeforeDescriptor(ScanReader& reader, const CFileHeader& entry,
                                                     std::uint64_t start, std::uint64_t end) {
    for (const bool wide : {false, true}) {
        const std::uint64_t fields = DescriptorFieldsSize(wide);
        for (const bool withSignature : {true, false}) {
            const std::uint64_t size = fields + (withSignature ? sizeof(zip::Signature) : 0);
            if (end - start < size) continue;
            if (withSignature &&
                !zip::Matches(reader.View(end - size, sizeof(zip::Signature)).data(),
                              zip::kDescriptorSignature)) {
                continue;
            }
            const DataDescriptor found = ReadDescriptorFields(reader, end - fields, wide);
            if (found.crc32 == entry.crc32 && found.compressedSize == entry.compressedSize &&
                found.uncompressedSize == entry.uncompressedSize) {
                return end - size;
            }
        }
    }
    return std::nullopt;
}

// Whether the entry's data, at its full size, ends where a header or the
// file does: then it lost nothing, and a signature found inside it is part
// of its data (an archive stored in the archive). The data of an entry with
// a descriptor is followed by a descriptor that may have no signature.
bool RunsToARecord(ScanReader& reader, const CFileHeader& entry, std::uint64_t start) {
    if (entry.flag & zip::kFlagDataDescriptor) return false;
    const std::uint64_t end = zip::SaturatingAdd(start, entry.compressedSize);
    return end == reader.Length() || reader.HeaderAt(end);
}

}  // namespace

bool CZipArchive::MayHaveTransferDamage() const {
    // A corrected copy is one file: the parts of a split set, their gaps and
    // the disks their records name would be lost in it.
    if (storage_.File().IsSplit()) return false;
    return !centralDir_.Structure().endRecord || Disagreements(centralDir_, storage_.File()) > 0;
}

void CZipArchive::UndoTransferDamage() {
    transfer_ = {};
    lineEndsRestored_.clear();
    const bool endRecordMissing = !centralDir_.Structure().endRecord;
    try {
        if (!MayHaveTransferDamage()) return;
        if (endRecordMissing) {
            if (const auto zeros = ZeroTailStart(storage_.File())) {
                ScanReader reader(storage_.File(), storage_.Path());
                const ByteRange tail{std::max(*zeros, ClaimedEnd(centralDir_, reader)),
                                     storage_.Length()};
                if (tail.end >= tail.begin + kZeroTailMinimum &&
                    ReadCorrectedCopy(Leaving(tail), true)) {
                    transfer_.zeroTail = tail;
                }
            }
        }
        if (Disagreements(centralDir_, storage_.File()) == 0) return;
        if (const auto stretch = RepeatedStretch(storage_.File(), centralDir_.Structure())) {
            if (ReadCorrectedCopy(Leaving(*stretch), false)) {
                transfer_.repeatedStretch = stretch;
            }
        }
        if (Disagreements(centralDir_, storage_.File()) == 0 ||
            OnlyUncountedPrefix(centralDir_, storage_.File())) {
            return;
        }
        const LineEndCounts counts = CountLineEnds(storage_.File());
        if (ReturnsAdded(counts)) {
            std::vector<std::uint64_t> dropped;
            ByteEdits edits;
            edits.dropCarriageReturnsBeforeLineFeeds = true;
            if (ReadCorrectedCopy(edits, false, &dropped)) {
                transfer_.lineEnds = LineEnds::ReturnsAdded;
                // An entry whose data held a CR that went is one restored.
                ScanReader reader(storage_.File(), storage_.Path());
                for (std::size_t index = 0; index < EntryCount(); ++index) {
                    const CFileHeader& entry = centralDir_[index];
                    const auto start = DataStart(reader, entry);
                    if (!start) continue;
                    const auto at = std::lower_bound(dropped.begin(), dropped.end(), *start);
                    if (at != dropped.end() && *at < *start + entry.compressedSize) {
                        lineEndsRestored_.push_back(entry.localHeaderOffset);
                    }
                }
            }
        }
        // A CR LF pair the transfer left alone went with the CRs it put in:
        // the entries that lost one are searched as for a transfer that took
        // them out.
        if (transfer_.lineEnds == LineEnds::ReturnsAdded
                ? Disagreements(centralDir_, storage_.File()) > 0
                : ReturnsLost(counts)) {
            RestoreLostLineEnds();
        }
    } catch (const platform::FileError&) {
        // The file cannot be read or copied: it is read as it stands.
    }
    std::sort(lineEndsRestored_.begin(), lineEndsRestored_.end());
    lineEndsRestored_.erase(std::unique(lineEndsRestored_.begin(), lineEndsRestored_.end()),
                            lineEndsRestored_.end());
    transfer_.entriesRestored = lineEndsRestored_.size();
}

void CZipArchive::RestoreLostLineEnds() {
    // An entry that lost CRs is shorter than its size says, and the scan,
    // skipping its data by that size, passes over the header after it: that
    // entry is found, and searched, only in the next round.
    for (std::size_t round = 0; round <= EntryCount(); ++round) {
        if (!RestoreLostLineEndsOnce()) break;
    }
}

bool CZipArchive::RestoreLostLineEndsOnce() {
    std::vector<std::size_t> order(EntryCount());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return centralDir_[a].localHeaderOffset < centralDir_[b].localHeaderOffset;
    });
    ScanReader reader(storage_.File(), storage_.Path());
    const std::uint64_t length = reader.Length();
    ByteEdits edits;
    std::vector<std::uint64_t> restored;
    std::vector<std::uint8_t> data;
    for (const std::size_t index : order) {
        const CFileHeader& entry = centralDir_[index];
        const bool searchable =
            (entry.method == zip::kMethodStored || entry.method == zip::kMethodDeflated) &&
            !entry.sizesUnknown && !(entry.flag & zip::kFlagEncrypted);
        const auto start = searchable ? DataStart(reader, entry) : std::nullopt;
        if (!start || *start >= length) continue;
        // The data runs up to the next header, or to the data descriptor
        // before it; shorter than its size, it may have lost that many CRs.
        const std::uint64_t next = reader.FindHeader(*start);
        const auto end = entry.flag & zip::kFlagDataDescriptor
                             ? DataEndBeforeDescriptor(reader, entry, *start, next)
                             : next;
        if (!end) continue;
        const LineEndTarget target{entry.method == zip::kMethodDeflated, entry.crc32,
                                   entry.uncompressedSize, entry.compressedSize};
        const LineEndBudget budget;
        if (*end - *start >= target.compressedSize ||
            target.compressedSize > budget.largestEntry || RunsToARecord(reader, entry, *start)) {
            continue;
        }
        const auto view = reader.View(*start, static_cast<std::size_t>(*end - *start));
        data.assign(view.begin(), view.end());
        const auto lost = static_cast<std::size_t>(target.compressedSize - data.size());
        // Each lost CR stood before one of the LF bytes left: fewer of them,
        // the entry is short for some other reason.
        if (static_cast<std::size_t>(std::count(data.begin(), data.end(), '\n')) < lost) continue;
        const LineEndSearch search = FindLostCarriageReturns(data, target, budget);
        if (search.restoredBefore) {
            for (const std::size_t at : *search.restoredBefore) {
                edits.carriageReturnsBefore.push_back(*start + at);
            }
            restored.push_back(entry.localHeaderOffset);
        } else if (next < length) {
            // Not found, the CRs still go back, after the data: the entry
            // stays as damaged as it was, and the headers after it stand
            // where the records say.
            edits.carriageReturnsBefore.insert(edits.carriageReturnsBefore.end(), lost, *end);
        }
    }
    // Entries the scan found at a place the damage made may overlap others.
    std::sort(edits.carriageReturnsBefore.begin(), edits.carriageReturnsBefore.end());
    if (edits.carriageReturnsBefore.empty() || !ReadCorrectedCopy(edits, false)) return false;
    if (transfer_.lineEnds == LineEnds::Untouched) transfer_.lineEnds = LineEnds::ReturnsLost;
    // Where the entries stand in the copy: later by the CRs put back before
    // them, those put back after the data before an entry's header included.
    lineEndsRestored_.insert(lineEndsRestored_.end(), restored.begin(), restored.end());
    const auto& inserted = edits.carriageReturnsBefore;
    for (std::uint64_t& offset : lineEndsRestored_) {
        offset += static_cast<std::uint64_t>(
            std::upper_bound(inserted.begin(), inserted.end(), offset) - inserted.begin());
    }
    return true;
}

bool CZipArchive::ReadCorrectedCopy(const ByteEdits& edits, bool always,
                                    std::vector<std::uint64_t>* droppedBefore) {
    CorrectedCopy copy = WriteCorrectedCopy(storage_.File(), edits);
    CZipStorage corrected;
    corrected.Adopt(CBigFile::OfOne(std::move(copy.file)));
    CCentralDir reading(corrected, names_);
    try {
        reading.Read(listener_);
    } catch (const CZipException&) {
        // A record the correction cut: the archive is read as it stood.
        return false;
    }
    if (!always &&
        Disagreements(reading, corrected.File()) >= Disagreements(centralDir_, storage_.File()))
        return false;
    storage_.OpenSameFile(corrected);
    centralDir_.CopyEntries(reading);
    if (droppedBefore) *droppedBefore = std::move(copy.droppedBefore);
    return true;
}

bool CZipArchive::LineEndsRestored(std::size_t index) const {
    return std::binary_search(lineEndsRestored_.begin(), lineEndsRestored_.end(),
                              centralDir_[index].localHeaderOffset);
}

}  // namespace kelvaro
