// Writing one entry of the open archive into a repaired archive: a whole
// entry keeps its compressed bytes, copied while they are decoded and checked
// against its CRC-32, so that the copy costs one read of its data and no
// compression.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "engine/decoders/entry_decoder.h"
#include "engine/extraction/zip_archive.h"
#include "engine/records/entry_path.h"
#include "engine/records/zip64_extra.h"
#include "engine/records/zip_exception.h"
#include "engine/records/zip_format.h"
#include "engine/storage/compressed_source.h"

namespace kelvaro {
namespace {

using Kind = ExtractionOutcome::Kind;

constexpr std::uint64_t kNarrowLimit = zip::kZip64Marker;
// No deflate stream decodes to more than about 1,032 times its length.
constexpr std::uint64_t kDeflateExpansion = 1032;

void Append16(std::string& out, std::size_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

std::span<const std::uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The extra fields of a local header that stay true in the repaired archive:
// every well-formed one but Zip64 (written anew where needed) and the Unicode
// Path (written anew for the name written). Nothing is kept past the first
// field whose length runs beyond the others.
std::string SoundExtraFields(std::span<const std::uint8_t> extra) {
    std::string kept;
    while (extra.size() >= 4) {
        const std::uint16_t id = zip::Read16(extra.data());
        const std::size_t length = zip::Read16(extra.data() + 2);
        if (length > extra.size() - 4) break;
        if (id != zip::kZip64ExtraId && id != zip::kUnicodePathExtraId)
            kept.append(reinterpret_cast<const char*>(extra.data()), 4 + length);
        extra = extra.subspan(4 + length);
    }
    return kept;
}

// The version a reader needs for the method, at least 2.0.
std::uint16_t VersionNeeded(std::uint16_t method, std::uint16_t original) {
    std::uint16_t needed = 20;
    switch (method) {
        case zip::kMethodDeflate64:
            needed = 21;
            break;
        case zip::kMethodBzip2:
            needed = 46;
            break;
        case zip::kMethodLzma:
        case zip::kMethodZstdEarly:
        case zip::kMethodZstd:
        case zip::kMethodXz:
            needed = 63;
            break;
        default:
            needed = std::min<std::uint16_t>(original & 0xFF, 63);
            break;
    }
    return std::max<std::uint16_t>(needed, 20);
}

// The name the entry is written under, as bytes, with its UTF-8 flag and the
// Unicode Path field that goes with them. A name read in a legacy code page
// keeps its bytes, and the field tells other tools how this run read them;
// so does a name whose own Unicode Path field was read. A name taken by an
// earlier entry gets the next free number, as a file would.
struct NameInArchive {
    std::string bytes;
    bool utf8 = false;
    std::string unicodePathField;  // the whole extra field, or empty
    bool renamed = false;
};

// Whether the local header's extra fields hold a Unicode Path field that
// belongs to its name bytes (its CRC-32 is theirs).
bool HasOwnUnicodePath(std::span<const std::uint8_t> localName,
                       std::span<const std::uint8_t> localExtra) {
    const auto field = zip::FindExtraBlock(localExtra, zip::kUnicodePathExtraId);
    return field && field->size() >= 5 && (*field)[0] == 1 &&
           zip::Read32(field->data() + 1) == crc32_z(0, localName.data(), localName.size());
}

NameInArchive ChooseName(const CFileHeader& entry, std::span<const std::uint8_t> localName,
                         std::span<const std::uint8_t> localExtra, const RepairedArchive& archive) {
    NameInArchive name;
    const std::string local(localName.begin(), localName.end());
    if (!entry.legacyName.empty()) {
        name.bytes = entry.legacyName.str();
    } else if (local != entry.fileName && HasOwnUnicodePath(localName, localExtra)) {
        // The name was read from the header's Unicode Path field.
        name.bytes = local;
    } else {
        name.bytes = entry.fileName;
    }
    if (archive.FreeEntryName(name.bytes) != name.bytes) {
        name.bytes = archive.FreeEntryName(entry.fileName);
        name.renamed = true;
    }
    if (name.bytes == entry.fileName || name.renamed) {
        name.utf8 = !IsAscii(entry.fileName);
        return name;
    }
    std::string field;
    field.push_back(1);
    const auto crc =
        static_cast<std::uint32_t>(crc32_z(0, BytesOf(name.bytes).data(), name.bytes.size()));
    for (int shift = 0; shift < 32; shift += 8)
        field.push_back(static_cast<char>((crc >> shift) & 0xFF));
    field += entry.fileName;
    Append16(name.unicodePathField, zip::kUnicodePathExtraId);
    Append16(name.unicodePathField, field.size());
    name.unicodePathField += field;
    return name;
}

// Takes the decoded bytes of a damaged entry into the repaired archive:
// deflated anew, or stored as they come for an entry that was stored (so
// that an EPUB's mimetype stays stored), with their own CRC-32.
class StoredAnew final : public ByteConsumer {
  public:
    StoredAnew(RepairedArchive& archive, bool deflate) : archive_(archive), deflate_(deflate) {
        if (deflate_ && deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                                     Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::bad_alloc();
        }
    }
    ~StoredAnew() override {
        if (deflate_) deflateEnd(&stream_);
    }
    StoredAnew(const StoredAnew&) = delete;
    StoredAnew& operator=(const StoredAnew&) = delete;

    void Consume(std::span<const std::uint8_t> bytes) override {
        crc32_ = static_cast<std::uint32_t>(crc32_z(crc32_, bytes.data(), bytes.size()));
        length_ += bytes.size();
        if (!deflate_) {
            archive_.WriteData(bytes);
            return;
        }
        Deflate(bytes, Z_NO_FLUSH);
    }
    void Restart() override {
        crc32_ = 0;
        length_ = 0;
        if (deflate_) deflateReset(&stream_);
        archive_.RestartData();
    }
    void Finish() {
        if (deflate_) Deflate({}, Z_FINISH);
    }
    std::uint32_t Crc32() const noexcept { return crc32_; }
    std::uint64_t Length() const noexcept { return length_; }

  private:
    void Deflate(std::span<const std::uint8_t> bytes, int flush) {
        stream_.next_in = const_cast<Bytef*>(bytes.data());
        stream_.avail_in = static_cast<uInt>(bytes.size());
        std::uint8_t out[16384];
        int status = Z_OK;
        do {
            stream_.next_out = out;
            stream_.avail_out = sizeof out;
            status = deflate(&stream_, flush);
            archive_.WriteData({out, sizeof out - stream_.avail_out});
        } while (stream_.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    }

    RepairedArchive& archive_;
    bool deflate_;
    z_stream stream_{};
    std::uint32_t crc32_ = 0;
    std::uint64_t length_ = 0;
};

// After a failed read or write: the entry goes, if the archive still lets
// itself be cut; when it does not, its next write fails as well.
void DropAfterError(RepairedArchive& archive) noexcept {
    try {
        archive.DropEntry();
    } catch (const platform::FileError&) {
        // Told by the error already recorded.
    }
}

bool IsDamaged(Kind kind) {
    return kind == Kind::CrcMismatch || kind == Kind::CutShort || kind == Kind::DamagedData ||
           kind == Kind::Salvaged || kind == Kind::Unchecked;
}

}  // namespace

std::string CZipArchive::ArchiveComment() {
    const auto& end = centralDir_.Structure().endRecord;
    if (!end) return {};
    const CBigFile& file = storage_.File();
    std::uint8_t record[22];
    std::uint64_t at = end->position;
    try {
        if (file.ReadAt(at, record, 4) == 4 && zip::Matches(record, zip::kZip64EndSignature)) {
            // The Zip64 record is followed by its locator, then the classic record.
            std::uint8_t size[8];
            if (file.ReadAt(at + 4, size, 8) != 8) return {};
            at = zip::SaturatingAdd(at, 12 + zip::Read64(size) + 20);
        }
        if (file.ReadAt(at, record, sizeof record) != sizeof record ||
            !zip::Matches(record, zip::kEndSignature)) {
            return {};
        }
        std::string comment(zip::Read16(record + 20), '\0');
        comment.resize(file.ReadAt(at + sizeof record, comment.data(), comment.size()));
        return comment;
    } catch (const platform::FileError&) {
        return {};
    }
}

std::string CZipArchive::LocalHeaderTail() {
    const std::uint64_t start = centralDir_[opened_].localHeaderOffset + zip::kLocalHeaderSize;
    const std::uint64_t end = info_.extent.dataStart;
    const std::uint64_t length = end > start ? std::min<std::uint64_t>(end - start, 0x20000) : 0;
    std::string tail(static_cast<std::size_t>(length), '\0');
    tail.resize(storage_.File().ReadAt(start, tail.data(), tail.size()));
    return tail;
}

void CZipArchive::WriteRepairedEntry(std::size_t index, RepairedArchive& archive,
                                     std::size_t bufferSize, bool includeDamaged,
                                     const EntryCheck* checked) {
    outcome_ = ExtractionOutcome{};
    if (!centralDir_.IsValidIndex(index) || bufferSize == 0) {
        outcome_.detail = "no such entry";
        return;
    }
    const CFileHeader entry = centralDir_[index];
    if (entry.fileName.empty()) {
        Skip("the entry has no name");
        return;
    }
    // A name that leads outside the folder would do so wherever the repaired
    // archive is unpacked.
    CFileHeader named;
    GetEntryInfo(index, named);
    if (RelativeOutputText(named.fileName).leavesFolder) {
        Skip("the name leads outside the folder");
        return;
    }
    // Data that cannot be decoded, or was checked already, is only copied:
    // no decoder is started.
    const bool checkable = !(entry.flag & zip::kFlagEncrypted) && IsKnownMethod(entry.method);
    const bool verified = checkable && checked && checked->outcome.kind == Kind::Verified;
    try {
        if (checkable && !verified) {
            OpenEntry(index);
        } else {
            AbandonEntry();
            info_.extent = centralDir_.OpenFile(index);
            opened_ = index;
        }
        const std::string tail = LocalHeaderTail();
        const auto tailBytes = BytesOf(tail);
        const auto localName =
            tailBytes.first(std::min<std::size_t>(entry.fileNameLength, tail.size()));
        const auto localExtra = tailBytes.subspan(localName.size());
        const NameInArchive name = ChooseName(entry, localName, localExtra, archive);

        RepairedEntryHeader header;
        header.name = name.bytes;
        header.versionNeeded = VersionNeeded(entry.method, entry.versionNeeded);
        header.method = entry.method;
        header.modTime = entry.modTime;
        header.modDate = entry.modDate;
        header.crc32 = entry.crc32;
        header.compressedSize = info_.extent.compressed;
        header.uncompressedSize = entry.sizesUnknown ? 0 : entry.uncompressedSize;
        header.extra = SoundExtraFields(localExtra) + name.unicodePathField;
        if (entry.versionMadeBy != 0) {
            header.versionMadeBy = entry.versionMadeBy;
            header.externalAttributes = entry.externalAttributes;
        }
        const std::uint16_t nameFlag = name.utf8 ? zip::kFlagUtf8Name : 0;
        if (!checkable) {
            outcome_.kind =
                (entry.flag & zip::kFlagEncrypted) ? Kind::Encrypted : Kind::UnsupportedMethod;
            // Copied as they are, the flags too: a traditional encryption
            // header checks the password against the time when a descriptor
            // is announced, against the CRC-32 otherwise.
            header.flag = static_cast<std::uint16_t>((entry.flag & ~zip::kFlagUtf8Name) | nameFlag);
            header.mayNeedZip64 =
                header.compressedSize >= kNarrowLimit || header.uncompressedSize >= kNarrowLimit;
            if (entry.sizesUnknown) {
                outcome_.detail = "not copied: the end of its data is unknown";
                return;
            }
            CopyUnchecked(archive, std::move(header), bufferSize);
        } else {
            // Bits 1 and 2 tell a decoder about the stream (LZMA's end
            // marker); the sizes are in the header, no descriptor follows.
            header.flag = static_cast<std::uint16_t>((entry.flag & 0x0006) | nameFlag);
            header.mayNeedZip64 =
                header.compressedSize >= kNarrowLimit || header.uncompressedSize >= kNarrowLimit ||
                (entry.sizesUnknown && header.compressedSize >= kNarrowLimit / kDeflateExpansion);
            // Data that no longer reads as its check read it is checked anew.
            if (!verified || !CopyVerified(*checked, archive, header, bufferSize)) {
                if (verified && !OpenEntry(index)) return;
                CopyChecked(entry, archive, header, bufferSize);
            }
            if (!outcome_.inRepairedArchive && includeDamaged && IsDamaged(outcome_.kind) &&
                outcome_.bytesWritten > 0 && OpenEntry(index)) {
                StoreAnew(entry, archive, std::move(header), bufferSize);
            }
        }
        if (outcome_.inRepairedArchive && name.renamed) {
            outcome_.detail = "stored as " + name.bytes;
        }
    } catch (const CZipException&) {
        // A cut local header: nothing of the entry is in the archive.
        AbandonEntry();
    }
}

void CZipArchive::CopyChecked(const CFileHeader& entry, RepairedArchive& archive,
                              RepairedEntryHeader header, std::size_t bufferSize) {
    archive.BeginEntry(std::move(header));
    OutputSink checked(nullptr, archive.File());
    copyTo_ = &archive;
    const struct StopCopying {
        CZipArchive& zip;
        ~StopCopying() { zip.copyTo_ = nullptr; }
    } stopCopying{*this};
    try {
        try {
            WriteEntry(entry, checked, bufferSize);
        } catch (const CZipException&) {
            // A data descriptor that disagrees: the outcome, recorded
            // already, says whether the data is whole.
        }
        copyTo_ = nullptr;
        const bool whole = outcome_.kind == Kind::Verified ||
                           (outcome_.kind == Kind::Unchecked && info_.streamEnded);
        if (!whole) {
            archive.DropEntry();
            AbandonEntry();
            return;
        }
        // A stream whose end was found by decoding is as long as the decoder
        // took; otherwise the copy holds the data the sizes give, or the
        // part of it before the stream's end.
        const std::uint64_t compressed =
            entry.sizesUnknown ? info_.compressedConsumed
                               : std::min(archive.DataLength(), info_.extent.compressed);
        outcome_.inRepairedArchive =
            archive.EndEntry(outcome_.computedCrc32, compressed, outcome_.bytesWritten);
        if (!outcome_.inRepairedArchive) outcome_.detail = "its sizes need Zip64 fields";
    } catch (const platform::FileError& error) {
        RecordFileError(error, checked);
        AbandonEntry();
        DropAfterError(archive);
    } catch (const EntryEndsEarly&) {
        archive.DropEntry();
        AbandonEntry();
    }
}

EntryCheck CZipArchive::CheckEntry(std::size_t index, std::size_t bufferSize) {
    outcome_ = ExtractionOutcome{};
    EntryCheck check;
    if (!centralDir_.IsValidIndex(index) || bufferSize == 0) return check;
    const CFileHeader entry = centralDir_[index];
    OutputSink nowhere;
    try {
        OpenEntry(index);
        try {
            WriteEntry(entry, nowhere, bufferSize);
        } catch (const CZipException&) {
            // A data descriptor that disagrees: the outcome is recorded already.
        }
        check.dataRead = info_.extent.compressed - info_.compressedLeft;
    } catch (const CZipException&) {
        AbandonEntry();
    } catch (const platform::FileError& error) {
        RecordFileError(error, nowhere);
        AbandonEntry();
    } catch (const EntryEndsEarly&) {
        AbandonEntry();
    }
    check.outcome = outcome_;
    return check;
}

bool CZipArchive::CopyData(RepairedArchive& archive, std::uint64_t length,
                           std::size_t bufferSize) {
    FileRangeSource source(storage_.File(), info_.extent.dataStart, length);
    const OutputSink room(nullptr, archive.File());
    CAutoBuffer& buffer = outputBuffer_;
    buffer.Allocate(bufferSize);
    std::uint64_t copied = 0;
    while (copied < length) {
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(bufferSize, length - copied));
        const std::size_t got = source.ReadAt(copied, buffer.Data(), want);
        KeepWithinLimits(room, got);
        archive.WriteData({buffer.Data(), got});
        copied += got;
        if (got < want) return false;
        if (copied < length) StopIfAsked();
    }
    return true;
}

void CZipArchive::CopyUnchecked(RepairedArchive& archive, RepairedEntryHeader header,
                                std::size_t bufferSize) {
    const std::uint32_t crc32 = header.crc32;
    const std::uint64_t uncompressed = header.uncompressedSize;
    const std::uint64_t length = info_.extent.compressed;
    try {
        archive.BeginEntry(std::move(header));
        if (!CopyData(archive, length, bufferSize)) {
            archive.DropEntry();
            outcome_.detail = "not copied: the archive ends inside its data";
            return;
        }
        outcome_.inRepairedArchive = archive.EndEntry(crc32, length, uncompressed);
        outcome_.detail = outcome_.inRepairedArchive ? "copied unverified"
                                                     : "not copied: its sizes need Zip64 fields";
        outcome_.bytesWritten = length;
    } catch (const platform::FileError& error) {
        RecordFileError(error, OutputSink(nullptr, archive.File()));
        DropAfterError(archive);
    } catch (const EntryEndsEarly&) {
        archive.DropEntry();
    }
}

bool CZipArchive::CopyVerified(const EntryCheck& checked, RepairedArchive& archive,
                               const RepairedEntryHeader& header, std::size_t bufferSize) {
    const std::uint64_t length = std::min(checked.dataRead, info_.extent.compressed);
    try {
        archive.BeginEntry(header);
        if (!CopyData(archive, length, bufferSize)) {
            archive.DropEntry();
            return false;
        }
        outcome_ = checked.outcome;
        outcome_.inRepairedArchive =
            archive.EndEntry(outcome_.computedCrc32, length, outcome_.bytesWritten);
        if (!outcome_.inRepairedArchive) outcome_.detail = "its sizes need Zip64 fields";
    } catch (const platform::FileError& error) {
        RecordFileError(error, OutputSink(nullptr, archive.File()));
        DropAfterError(archive);
    } catch (const EntryEndsEarly&) {
        archive.DropEntry();
    }
    return true;
}

void CZipArchive::StoreAnew(const CFileHeader& entry, RepairedArchive& archive,
                            RepairedEntryHeader header, std::size_t bufferSize) {
    const bool deflate = entry.method != zip::kMethodStored;
    header.method = deflate ? zip::kMethodDeflated : zip::kMethodStored;
    header.versionNeeded = 20;
    header.flag &= zip::kFlagUtf8Name;
    header.mayNeedZip64 = outcome_.bytesWritten >= kNarrowLimit - (kNarrowLimit >> 8);
    archive.BeginEntry(std::move(header));
    StoredAnew stored(archive, deflate);
    OutputSink output(&stored, archive.File());
    try {
        try {
            WriteEntry(entry, output, bufferSize);
        } catch (const CZipException&) {
            // The outcome is recorded already.
        }
        stored.Finish();
        outcome_.inRepairedArchive =
            archive.EndEntry(stored.Crc32(), archive.DataLength(), stored.Length());
    } catch (const platform::FileError& error) {
        RecordFileError(error, output);
        AbandonEntry();
        DropAfterError(archive);
    } catch (const EntryEndsEarly&) {
        archive.DropEntry();
        AbandonEntry();
    }
}

}  // namespace kelvaro
