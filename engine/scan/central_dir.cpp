#include "engine/scan/central_dir.h"

#include <array>
#include <limits>
#include <memory>

#include "engine/records/zip_exception.h"
#include "engine/scan/descriptor_index.h"
#include "engine/scan/end_record.h"
#include "engine/scan/recovery_scan.h"
#include "engine/scan/repair_state.h"
#include "engine/scan/scan_reader.h"

namespace kelvaro {
namespace {

// Writers that blank out a damaged field leave 0x20 bytes; read such a
// length as its low byte, or as nothing when both bytes are blanks.
std::uint16_t CorrectedExtraLength(std::uint16_t length) {
    if ((length >> 8) != 0x20) return length;
    return (length & 0xFF) == 0x20 ? 0 : static_cast<std::uint16_t>(length & 0xFF);
}

}  // namespace

void CCentralDir::Read(const OpenProgressListener& listener) {
    // A table of its own, filled in place: one shared with a copy stays as it is.
    const auto found = std::make_shared<ScanFindings>();
    found_ = found;
    // A reader of its own: what it cannot read of the tail is no stretch the
    // open passed over. The scan trusts nothing the end record says, but
    // makes room for as many entries as it counts.
    {
        ScanReader tail(storage_.File(), storage_.Path());
        found->structure.endRecord = FindEndRecord(tail);
        const auto start = tail.View(0, zip::kDescriptorSignature.size());
        found->structure.spanningMarker = start.size() == zip::kDescriptorSignature.size() &&
                                          zip::Matches(start.data(), zip::kDescriptorSignature);
    }
    ScanReader reader(storage_.File(), storage_.Path());
    RecoveryScan(reader, names_, listener, *found).Run(CurrentRepairMode());
    std::vector<CFileHeader*> named;
    named.reserve(found->entries.size() + found->unrecovered.size());
    for (CFileHeader& entry : found->entries) named.push_back(&entry);
    for (UnrecoveredEntry& entry : found->unrecovered) named.push_back(&entry.header);
    found->nameCodePage = names_.ReadLegacyNames(named);
}

void CCentralDir::Clear() noexcept { found_ = NothingFound(); }

const std::shared_ptr<const ScanFindings>& CCentralDir::NothingFound() noexcept {
    static const std::shared_ptr<const ScanFindings> nothing = std::make_shared<ScanFindings>();
    return nothing;
}

CCentralDir::DataExtent CCentralDir::OpenFile(std::size_t index) {
    const CFileHeader& entry = found_->entries[index];
    opened_ = index;
    storage_.Seek(static_cast<std::int64_t>(entry.localHeaderOffset), CBigFile::Origin::Begin);
    std::array<std::uint8_t, zip::kLocalHeaderSize> header{};
    storage_.Read(header.data(), header.size(), true);
    hasDescriptor_ = (zip::Read16(header.data() + zip::local::kFlag) & zip::kFlagDataDescriptor) &&
                     !DescriptorSeen() && !entry.sizesUnknown && !entry.sizesFromCentral;
    const std::uint16_t extraLength =
        CorrectedExtraLength(zip::Read16(header.data() + zip::local::kExtraLength));

    storage_.Seek(entry.fileNameLength, CBigFile::Origin::Current);
    localExtraField_.Allocate(extraLength);
    storage_.Read(localExtraField_.Data(), extraLength, true);
    const std::uint64_t dataStart = storage_.Seek(0, CBigFile::Origin::Current);

    if (!entry.sizesUnknown) return {entry.compressedSize, entry.uncompressedSize, dataStart};
    // A streamed entry without its descriptor: a compressed stream tells its
    // own end; stored data can only end where the next header begins.
    if (entry.method != zip::kMethodStored) {
        const std::uint64_t length = storage_.Length();
        return {dataStart < length ? length - dataStart : 0,
                std::numeric_limits<std::uint64_t>::max(), dataStart};
    }
    const std::uint64_t stored = StoredLengthUpToNextHeader(dataStart, entry.zip64);
    return {stored, stored, dataStart};
}

std::uint64_t CCentralDir::StoredLengthUpToNextHeader(std::uint64_t dataStart, bool zip64) {
    ScanReader reader(storage_.File(), storage_.Path());
    const std::uint64_t length = reader.Length();
    if (dataStart >= length) return 0;
    const std::uint64_t next = reader.FindHeader(dataStart);
    const std::uint64_t stored = next - dataStart;
    // The bytes before the header may be this entry's descriptor without its
    // signature: CRC-32, then the compressed size of the data before it.
    const std::uint64_t fields = DescriptorFieldsSize(zip64);
    if (next == length || stored < fields) return stored;
    const std::uint64_t size = ReadDescriptorFields(reader, next - fields, zip64).compressedSize;
    return size == stored - fields ? stored - fields : stored;
}

void CCentralDir::CloseFile() {
    localExtraField_.Release();
    if (!hasDescriptor_) return;
    hasDescriptor_ = false;
    const CFileHeader& entry = found_->entries[opened_];
    std::array<std::uint8_t, 20> fields{};
    std::array<std::uint8_t, 4> signature{};
    // The signature of a descriptor is optional: without it the fields start
    // right after the data.
    storage_.Read(signature.data(), signature.size(), false);
    if (!zip::Matches(signature.data(), zip::kDescriptorSignature)) {
        storage_.Seek(-4, CBigFile::Origin::Current);
    }
    storage_.Read(fields.data(), entry.zip64 ? 20 : 12, false);
    const std::uint8_t* sizes = fields.data() + 4;
    const bool agrees = zip::Read32(fields.data()) == entry.crc32 &&
                        (entry.zip64 ? zip::Read64(sizes) == entry.compressedSize &&
                                           zip::Read64(sizes + 8) == entry.uncompressedSize
                                     : zip::Read32(sizes) == entry.compressedSize &&
                                           zip::Read32(sizes + 4) == entry.uncompressedSize);
    if (!agrees) CZipException::Throw(CZipException::kBadArchiveCode, storage_.Path());
}

}  // namespace kelvaro
