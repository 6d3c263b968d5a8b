#include "engine/scan/recovery_scan.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "engine/records/zip64_extra.h"
#include "engine/scan/entry_lookup.h"
#include "platform/large_pages.h"

namespace kelvaro {

using zip::SaturatingAdd;

RecoveryScan::RecoveryScan(ScanReader& reader, const EntryNameDecoder& names,
                           const OpenProgressListener& listener, ScanFindings& findings)
    : reader_(reader),
      names_(names),
      listener_(listener),
      findings_(findings),
      table_(findings.entries),
      length_(reader.Length()) {}

void RecoveryScan::Run(RepairMode mode) {
    mode_ = mode;
    if (mode == RepairMode::Advance) {
        RunAdvance();
    } else {
        RunQuick();
    }
    AccountForCentralRecords();
    findings_.unreadable = reader_.Unreadable();
}

void RecoveryScan::RunQuick() {
    // The chain of local headers is walked twice: once to find where it ends,
    // since the central directory is looked for after it, and once more with
    // the names of the central headers at hand. Both walks read the same
    // headers and give the same reports, so the second is a replay of the
    // first one's reports, the names matched as the central records are read.
    ChainWalk chain = WalkLocalChain();
    // Unless the end record counted the entries, the walk's table grew by
    // doubling: what it holds beyond its entries would stay held beside the
    // central records.
    chain.entries.shrink_to_fit();
    platform::ReserveOnLargePages(centralRecords_, chain.entries.size());
    // The table takes the walk's entries as they stand (a second table of a
    // million entries would double what the open holds at its peak), and the
    // central names are matched to them as they are read, so that no record
    // keeps its name.
    nextNamedEntry_ = table_.size();
    if (table_.empty()) {
        table_.swap(chain.entries);
    } else {
        table_.insert(table_.end(), std::make_move_iterator(chain.entries.begin()),
                      std::make_move_iterator(chain.entries.end()));
    }
    // Until the reports are replayed, the table is not whole: a reading that
    // fails before then has none.
    try {
        CentralNameScan();
        ReplayReports(chain);
    } catch (...) {
        table_.clear();
        throw;
    }
}

std::size_t RecoveryScan::ExpectedEntries() const {
    const std::optional<EndRecord>& end = findings_.structure.endRecord;
    if (!end) return 0;
    // A damaged count asks for no more than the file could hold.
    return static_cast<std::size_t>(std::min(end->entries, length_ / zip::kLocalHeaderSize));
}

RecoveryScan::ChainWalk RecoveryScan::WalkLocalChain() {
    ChainWalk chain;
    platform::ReserveOnLargePages(chain.entries, ExpectedEntries());
    chain.reportsBefore.reserve(ExpectedEntries());
    nextReport_ = 0;
    position_ = 0;
    while (position_ < length_) {
        const std::uint64_t found = FindWholeLocalHeader();
        const std::uint64_t done = resume_;
        const std::uint64_t reports =
            Report(position_, std::min(found + 1, length_), ReportedDone::ResumePosition);
        if (found >= length_) {
            chain.trailing = {reports, done};
            break;
        }
        chain.reportsBefore.push_back({reports, done});
        EntryRead(found, chain.entries.emplace_back());
        JumpPastLocalHeader(found);
    }
    return chain;
}

void RecoveryScan::ReplayReports(const ChainWalk& chain) {
    if (!listener_) return;
    const auto replay = [this](const ChainWalk::Reports& reports) {
        for (std::uint64_t i = 0; i < reports.count; ++i) listener_(reports.done, length_);
    };
    for (const ChainWalk::Reports& reports : chain.reportsBefore) replay(reports);
    replay(chain.trailing);
}

void RecoveryScan::RunAdvance() {
    // The entries at the local headers the scan finds are read as it finds
    // them, so the file is not read a second time for them. Until the central
    // records are read too, the table is not whole: a reading that fails
    // before then has none.
    try {
        platform::ReserveOnLargePages(table_, table_.size() + ExpectedEntries());
        LocalOffsetScan();
        platform::ReserveOnLargePages(centralRecords_, ExpectedEntries());
        CentralOffsetScan();
    } catch (...) {
        table_.clear();
        throw;
    }
}

std::uint64_t RecoveryScan::FindWholeLocalHeader() {
    const std::uint64_t found = reader_.Find(position_, length_, zip::kLocalHeaderSignature);
    std::optional<std::uint64_t>& first = findings_.structure.firstLocalHeader;
    if (!first && found < length_) first = found;
    // A header whose fixed part is cut by the end of the file is where a cut
    // download ends: the scan ends there as at the end of the file, keeping
    // what it found. Any later signature would be cut too.
    if (found >= length_ || length_ - found >= zip::kLocalHeaderSize) return found;
    cutHeader_ = found;
    return length_;
}

std::uint64_t RecoveryScan::Report(std::uint64_t from, std::uint64_t end, ReportedDone done) {
    if (!listener_) return 0;
    std::uint64_t reports = 0;
    for (std::uint64_t at = std::max(from, nextReport_); at < end; at += 100) {
        nextReport_ = at + 100;
        ++reports;
        listener_(done == ReportedDone::Position ? at : resume_, length_);
    }
    return reports;
}

void RecoveryScan::JumpPastLocalHeader(std::uint64_t position) {
    position_ = SaturatingAdd(position + zip::kLocalHeaderSize + nameSkip_, dataSkip_);
    resume_ = position_;
}

void RecoveryScan::JumpPastCentralHeader(std::uint64_t position) {
    position_ = position + zip::kCentralHeaderSize + nameSkip_;
    resume_ = position_;
}

void RecoveryScan::CentralNameScan() {
    if (length_ < zip::kCentralScanTail) return;
    const std::uint64_t limit = length_ - zip::kCentralScanTail + 1;
    position_ = resume_;
    while (position_ < limit) {
        const std::uint64_t found = reader_.Find(position_, limit, zip::kCentralHeaderSignature);
        if (found >= limit) break;
        CentralRecordRead(found);
        JumpPastCentralHeader(found);
    }
}

void RecoveryScan::LocalOffsetScan() {
    nextReport_ = 0;
    position_ = 0;
    while (position_ < length_) {
        const std::uint64_t found = FindWholeLocalHeader();
        Report(position_, std::min(found + 1, length_), ReportedDone::Position);
        if (found >= length_) break;
        LocalOffsetRead(found);
        JumpPastLocalHeader(found);
    }
}

void RecoveryScan::CentralOffsetScan() {
    nextReport_ = 0;
    if (length_ < zip::kCentralScanTail) return;
    const std::uint64_t limit = length_ - zip::kCentralScanTail + 1;
    position_ = resume_;
    while (position_ < limit) {
        const std::uint64_t found = reader_.Find(position_, limit, zip::kCentralHeaderSignature);
        Report(position_, std::min(found + 1, limit), ReportedDone::Position);
        if (found >= limit) break;
        CentralRecordRead(found);
        JumpPastCentralHeader(found);
    }
}

void RecoveryScan::AccountForCentralRecords() {
    EntryLookup lookup(table_, length_);
    std::optional<CFileHeader> cutEntry;
    std::vector<bool> named(table_.size(), false);
    for (const CentralRecord& record : centralRecords_) {
        if (const auto index = lookup.FindAtPosition(record)) {
            TakeCentralFields(table_[*index], record.Header());
            if (*index < named.size()) named[*index] = true;
            continue;
        }
        CFileHeader header = NamedHeader(record);
        if (const auto index = lookup.FindByIdentity(header)) {
            findings_.structure.misplacedHeaders.push_back(
                {record.localHeaderOffset, table_[*index].localHeaderOffset});
            TakeCentralFields(table_[*index], header);
            if (*index < named.size()) named[*index] = true;
            continue;
        }
        if (mode_ == RepairMode::Advance && ReadNamedEntry(header)) {
            lookup.Add(table_.size() - 1);
            continue;
        }
        if (cutHeader_ == record.localHeaderOffset) {
            cutEntry = std::move(header);
            continue;
        }
        if (record.missingDisk) {
            findings_.unrecovered.push_back(
                {std::move(header), UnrecoveredEntry::Why::OnMissingPart, *record.missingDisk});
            continue;
        }
        findings_.unrecovered.push_back({std::move(header), UnrecoveredEntry::Why::NotFound});
    }
    centralRecords_.clear();
    findings_.structure.entriesWithoutCentralHeader =
        static_cast<std::size_t>(std::count(named.begin(), named.end(), false));
    if (!cutHeader_) return;
    // The bytes of a cut header after its signature are not all there: unless
    // a central record tells the entry, only its position is known.
    if (!cutEntry) cutEntry.emplace().localHeaderOffset = *cutHeader_;
    findings_.unrecovered.push_back({std::move(*cutEntry), UnrecoveredEntry::Why::HeaderCut});
}

bool RecoveryScan::ReadNamedEntry(const CFileHeader& named) {
    const std::uint64_t offset = named.localHeaderOffset;
    if (offset >= length_ || length_ - offset < zip::kLocalHeaderSize) return false;
    const auto signature = reader_.View(offset, zip::kLocalHeaderSignature.size());
    const bool hasSignature = signature.size() == zip::kLocalHeaderSignature.size() &&
                              zip::Matches(signature.data(), zip::kLocalHeaderSignature);
    CFileHeader entry;
    EntryRead(offset, entry);
    // A header without its signature (the damage that hid it from the scan)
    // is taken when it describes the entry; other bytes there are no header
    // at all, as when the offset was written wrongly.
    const bool describes =
        (!entry.fileName.empty() && entry.fileName == named.fileName) ||
        (entry.fileNameLength == named.fileNameLength && entry.crc32 == named.crc32 &&
         entry.compressedSize == named.compressedSize && entry.crc32 != 0);
    if (!hasSignature && !describes) return false;
    TakeCentralFields(entry, named);
    table_.push_back(std::move(entry));
    return true;
}

void RecoveryScan::TakeCentralFields(CFileHeader& entry, const CFileHeader& named) {
    entry.versionMadeBy = named.versionMadeBy;
    entry.externalAttributes = named.externalAttributes;
    if (!entry.sizesUnknown) return;
    entry.crc32 = named.crc32;
    entry.compressedSize = named.compressedSize;
    entry.uncompressedSize = named.uncompressedSize;
    entry.sizesUnknown = false;
    entry.sizesFromCentral = true;
}

DecodedName RecoveryScan::DecodeName(std::uint64_t at, std::uint16_t nameLength,
                                     std::uint16_t extraLength, std::uint16_t flag) {
    // One view for both: a second one could move the window under the first.
    const auto bytes = reader_.View(at, std::size_t{nameLength} + extraLength);
    const auto name = bytes.first(std::min<std::size_t>(nameLength, bytes.size()));
    return names_.Decode(name, flag, bytes.subspan(name.size()));
}

void RecoveryScan::TakeName(CFileHeader& entry, DecodedName name) {
    entry.fileName = std::move(name.text);
    entry.legacyName = std::move(name.legacyBytes);
}

const CFileHeader& RecoveryScan::EntryRead(std::uint64_t position, CFileHeader& entry) {
    std::array<std::uint8_t, zip::kLocalHeaderSize> header{};
    reader_.ReadRecord(position, header);
    const std::uint8_t* h = header.data();
    entry.versionNeeded = zip::Read16(h + zip::local::kVersionNeeded);
    entry.flag = zip::Read16(h + zip::local::kFlag);
    entry.method = zip::Read16(h + zip::local::kMethod);
    entry.modTime = zip::Read16(h + zip::local::kTime);
    entry.modDate = zip::Read16(h + zip::local::kDate);
    entry.crc32 = zip::Read32(h + zip::local::kCrc);
    entry.compressedSize = zip::Read32(h + zip::local::kCompressedSize);
    entry.uncompressedSize = zip::Read32(h + zip::local::kUncompressedSize);
    entry.fileNameLength = zip::Read16(h + zip::local::kNameLength);
    entry.extraFieldLength = zip::Read16(h + zip::local::kExtraLength);
    entry.localHeaderOffset = position;
    ApplyLocalZip64(position, entry);

    const bool named = entry.fileNameLength <= zip::kMaxNameLength;
    nameSkip_ = named ? entry.fileNameLength : 0;
    if (named) {
        TakeName(entry, DecodeName(position + zip::kLocalHeaderSize, entry.fileNameLength,
                                   entry.extraFieldLength, entry.flag));
        Lookback(position);
    }
    ResolveStreamedSizes(position, entry);
    dataSkip_ = entry.compressedSize;
    return entry;
}

void RecoveryScan::LocalOffsetRead(std::uint64_t position) {
    const CFileHeader& entry = EntryRead(position, table_.emplace_back());
    // Unlike the entry read, the offset read looks back before nameless headers too.
    if (entry.fileNameLength > zip::kMaxNameLength) Lookback(position);
}

void RecoveryScan::CentralRecordRead(std::uint64_t position) {
    std::array<std::uint8_t, zip::kCentralHeaderSize> header{};
    reader_.ReadRecord(position, header);
    StructureFindings& structure = findings_.structure;
    ++structure.centralHeaders;
    if (!structure.firstCentralHeader) structure.firstCentralHeader = position;
    const std::uint8_t* h = header.data();
    CentralRecord& entry = centralRecords_.emplace_back();
    entry.versionMadeBy = zip::Read16(h + zip::central::kVersionMadeBy);
    entry.versionNeeded = zip::Read16(h + zip::central::kVersionNeeded);
    entry.flag = zip::Read16(h + zip::central::kFlag);
    entry.method = zip::Read16(h + zip::central::kMethod);
    entry.modTime = zip::Read16(h + zip::central::kTime);
    entry.modDate = zip::Read16(h + zip::central::kDate);
    entry.crc32 = zip::Read32(h + zip::central::kCrc);
    entry.fileNameLength = zip::Read16(h + zip::central::kNameLength);
    entry.extraFieldLength = zip::Read16(h + zip::central::kExtraLength);
    entry.externalAttributes = zip::Read32(h + zip::central::kExternalAttributes);
    const zip::CentralSizes sizes = CentralSizesOf(position, header);
    entry.compressedSize = sizes.compressedSize;
    entry.uncompressedSize = sizes.uncompressedSize;
    entry.localHeaderOffset = sizes.localHeaderOffset;
    entry.wideOffset = sizes.wideOffset;
    PlaceOnItsDisk(sizes.diskStart, entry);

    entry.namePosition = position + zip::kCentralHeaderSize;
    const bool named = entry.fileNameLength <= zip::kMaxNameLength;
    // Quick Repair jumps over the names it reads only; Advance Repair over any.
    nameSkip_ = named || mode_ == RepairMode::Advance ? entry.fileNameLength : 0;
    // Quick Repair matches names as it goes; Advance Repair needs the name of
    // a record only when no entry stands where the record says.
    if (!named || mode_ == RepairMode::Advance) return;
    MatchName(entry, NamedHeader(entry));
    Lookback(position);
}

void RecoveryScan::PlaceOnItsDisk(std::uint32_t disk, CentralRecord& record) {
    const std::optional<std::uint64_t> start = reader_.DiskStart(disk);
    // An entry starting on a missing part is nowhere in the bytes at hand.
    if (!start) {
        record.missingDisk = disk;
        record.localHeaderOffset = kOnMissingPart;
        record.wideOffset = true;
        return;
    }
    if (*start == 0) return;
    // Offsets past the first part are positions of the joined bytes, whole
    // as a Zip64 offset is.
    record.localHeaderOffset = SaturatingAdd(*start, record.localHeaderOffset);
    record.wideOffset = true;
}

CFileHeader RecoveryScan::NamedHeader(const CentralRecord& record) {
    CFileHeader header = record.Header();
    if (record.fileNameLength <= zip::kMaxNameLength) {
        TakeName(header, DecodeName(record.namePosition, record.fileNameLength,
                                    record.extraFieldLength, record.flag));
    }
    return header;
}

void RecoveryScan::ApplyLocalZip64(std::uint64_t position, CFileHeader& entry) {
    const auto block = zip::FindZip64Block(reader_.View(
        position + zip::kLocalHeaderSize + entry.fileNameLength, entry.extraFieldLength));
    entry.zip64 = block.has_value();
    const bool marked =
        entry.compressedSize == zip::kZip64Marker || entry.uncompressedSize == zip::kZip64Marker;
    // A block too short for both sizes is damage: the 32-bit values stay.
    if (marked && block && block->size() >= 16) {
        entry.uncompressedSize = zip::Read64(block->data());
        entry.compressedSize = zip::Read64(block->data() + 8);
    }
}

zip::CentralSizes RecoveryScan::CentralSizesOf(
    std::uint64_t position, std::span<const std::uint8_t, zip::kCentralHeaderSize> header) {
    zip::CentralSizes sizes{zip::Read32(header.data() + zip::central::kUncompressedSize),
                            zip::Read32(header.data() + zip::central::kCompressedSize),
                            zip::Read32(header.data() + zip::central::kLocalHeaderOffset)};
    sizes.diskStart = zip::Read16(header.data() + zip::central::kDiskStart);
    const bool marked = sizes.uncompressedSize == zip::kZip64Marker ||
                        sizes.compressedSize == zip::kZip64Marker ||
                        sizes.localHeaderOffset == zip::kZip64Marker ||
                        sizes.diskStart == zip::kZip64DiskMarker;
    if (!marked) return sizes;
    const std::uint16_t nameLength = zip::Read16(header.data() + zip::central::kNameLength);
    const std::uint16_t extraLength = zip::Read16(header.data() + zip::central::kExtraLength);
    if (const auto block = zip::FindZip64Block(
            reader_.View(position + zip::kCentralHeaderSize + nameLength, extraLength))) {
        zip::ApplyCentralZip64(*block, sizes);
    }
    return sizes;
}

void RecoveryScan::Lookback(std::uint64_t headerPosition) {
    // A descriptor right before a header is the previous entry's: it only
    // tells that this archive was written with descriptors.
    if (headerPosition < zip::kDescriptorSize) return;
    std::array<std::uint8_t, zip::kDescriptorSize> before{};
    reader_.ReadRecord(headerPosition - zip::kDescriptorSize, before);
    if (zip::Matches(before.data(), zip::kDescriptorSignature)) MarkDescriptorSeen();
}

void RecoveryScan::ResolveStreamedSizes(std::uint64_t headerPosition, CFileHeader& entry) {
    // Streaming writers leave the sizes 0, or mark them as in the Zip64 block
    // whether or not they write one.
    if (!(entry.flag & zip::kFlagDataDescriptor) ||
        (entry.compressedSize != 0 && entry.compressedSize != zip::kZip64Marker)) {
        return;
    }
    const std::uint64_t dataStart =
        headerPosition + zip::kLocalHeaderSize + entry.fileNameLength + entry.extraFieldLength;
    if (const auto descriptor = descriptors_.Find(reader_, dataStart, entry.zip64,
                                                  entry.method == zip::kMethodStored)) {
        entry.crc32 = descriptor->crc32;
        entry.compressedSize = descriptor->compressedSize;
        entry.uncompressedSize = descriptor->uncompressedSize;
        entry.zip64 = descriptor->wide;
    } else {
        entry.compressedSize = 0;
        entry.uncompressedSize = 0;
        entry.sizesUnknown = true;
    }
}

void RecoveryScan::MatchName(const CentralRecord& record, CFileHeader named) {
    // Names pair up by rank among the entries whose names were read.
    while (nextNamedEntry_ < table_.size() &&
           table_[nextNamedEntry_].fileNameLength > zip::kMaxNameLength) {
        ++nextNamedEntry_;
    }
    if (nextNamedEntry_ >= table_.size()) return;
    CFileHeader& entry = table_[nextNamedEntry_++];
    const std::uint64_t position =
        record.wideOffset ? entry.localHeaderOffset : entry.localHeaderOffset & 0xFFFFFFFF;
    // A record cut by the end of the file holds only the start of its name.
    const bool nameWhole = length_ - record.namePosition >= named.fileNameLength;
    if (nameWhole && named.localHeaderOffset == position &&
        named.compressedSize == entry.compressedSize &&
        named.fileNameLength == entry.fileNameLength && named.fileName != entry.fileName) {
        entry.fileName = std::move(named.fileName);
        entry.legacyName = std::move(named.legacyName);
    }
}

}  // namespace kelvaro
