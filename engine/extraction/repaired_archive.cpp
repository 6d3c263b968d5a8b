/*
 * Writes a new ZIP archive under a partial name, entry by entry, and gives it its final name in
 * Finish. Each entry goes through BeginEntry, WriteData and then EndEntry, which fills in the
 * header fields known only at the end, or DropEntry, which takes it back. Bytes pass through
 * gathered_ on their way to the file: flushed_ is the length already in the file, and position_ is
 * that plus what is gathered. CutTo and Overwrite therefore work on both parts.
 */
#include "engine/extraction/repaired_archive.h"

#include <algorithm>

#include "engine/extraction/zip_archive.h"
#include "engine/records/zip_format.h"
#include "platform/numbered_name.h"

namespace kelvaro {
namespace {

// The marker itself cannot stand for a size or an offset, so a value equal to it goes to the Zip64
// field as well.
constexpr std::uint64_t kNarrowLimit = zip::kZip64Marker;
// Version 4.5 of the ZIP format, the one a reader needs for Zip64.
constexpr std::uint16_t kZip64Version = 45;
// Bytes gathered before they are written: many small entries' headers and
// data in one write. A block of data at least half as large goes straight to
// the file, as copying it first would cost more than the write it saves.
constexpr std::size_t kGatherSize = 64 * 1024;

// ZIP fields are little-endian whatever the machine: 0x1234 is written as 34 12. Bits above the
// sixteenth are dropped, and the wider writers below build on this order.
void Put16(std::string& out, std::uint64_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint64_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, (value >> 16) & 0xFFFF);
}

void Put64(std::string& out, std::uint64_t value) {
    Put32(out, value & 0xFFFFFFFF);
    Put32(out, value >> 32);
}

void PutSignature(std::string& out, const zip::Signature& signature) {
    out.append(signature.begin(), signature.end());
}

// A 32-bit field's value: the value itself, or the marker that sends the
// reader to the Zip64 field.
std::uint64_t Narrow(std::uint64_t value) {
    return value >= kNarrowLimit ? kNarrowLimit : value;
}

}  // namespace

// The mark goes before the extension: "photos.zip" becomes "photos (repaired).zip".
std::string RepairedArchive::NameFor(const std::filesystem::path& source) {
    const std::string stem = source.stem().string();
    return (stem.empty() ? source.filename().string() : stem) + " (repaired)" +
           source.extension().string();
}

RepairedArchive::RepairedArchive(const std::filesystem::path& folder,
                                 const std::filesystem::path& source)
    : folder_(platform::Folder::Open(folder)), wanted_(NameFor(source)), name_(wanted_) {
    // The first name free in the folder is taken, counting from 2. Another program may still take
    // it before Finish, which therefore checks again.
    for (std::uint64_t number = 2; folder_.Holds(name_); ++number)
        name_ = platform::NumberedName(wanted_, number);
    partialName_ = name_ + CZipArchive::kPartialSuffix;
    file_ = folder_.CreateNewFile(partialName_);
}

RepairedArchive::~RepairedArchive() {
    // An archive not brought to the end of Finish, after an exception for instance, leaves no
    // partial file behind.
    if (finished_) return;
    file_.Close();
    folder_.RemoveFile(partialName_);
}

std::string RepairedArchive::FreeEntryName(const std::string& name) const {
    std::string free = name;
    // names_ holds the names of entries that EndEntry has kept, so a name begun and dropped is
    // free again.
    for (std::uint64_t number = 2; names_.Contains(free); ++number) {
        // A folder's number goes before its trailing separator.
        const bool folder = !name.empty() && name.back() == '/';
        free = folder ? platform::NumberedName(name.substr(0, name.size() - 1), number) + "/"
                      : platform::NumberedName(name, number);
    }
    return free;
}

void RepairedArchive::Put(const std::string& bytes) {
    Append(bytes.data(), bytes.size());
}

void RepairedArchive::Append(const void* bytes, std::size_t n) {
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    if (n >= kGatherSize / 2) {
        // What was gathered comes before this block in the archive, so it must reach the file
        // first.
        Flush();
        WriteOut(first, n);
    } else {
        // With 40,000 bytes gathered, 30,000 more would pass 65,536, so the 40,000 are written
        // first and the new bytes start the next batch.
        if (gathered_.size() + n > kGatherSize) Flush();
        gathered_.insert(gathered_.end(), first, first + n);
    }
    // Counted only after the bytes are taken: if a write throws, position_ still tells what the
    // archive holds.
    position_ += n;
}

void RepairedArchive::Flush() {
    if (gathered_.empty()) return;
    WriteOut(gathered_.data(), gathered_.size());
    gathered_.clear();
}

void RepairedArchive::WriteOut(const std::uint8_t* bytes, std::size_t n) {
    try {
        file_.Write(bytes, n);
    } catch (const platform::FileError&) {
        // A write cut short leaves part of the bytes in the file.
        try {
            file_.TruncateTo(flushed_);
        } catch (const platform::FileError&) {
            // The next cut tries again, or the next write fails as well.
        }
        throw;
    }
    // Moves on only after a whole write, so that the cut above goes back to the last complete
    // length.
    flushed_ += n;
}

// length must not lie past position_. With 100,000 bytes in the file and 5,000 gathered, a cut to
// 102,000 keeps 2,000 gathered bytes and leaves the file alone, while a cut to 90,000 shortens the
// file and drops all that was gathered.
void RepairedArchive::CutTo(std::uint64_t length) {
    if (length < flushed_) {
        file_.TruncateTo(length);
        flushed_ = length;
        gathered_.clear();
    } else {
        gathered_.resize(static_cast<std::size_t>(length - flushed_));
    }
    position_ = length;
}

void RepairedArchive::Overwrite(std::uint64_t position, const std::string& bytes) {
    // The bytes replaced may lie in the file, in gathered_ or across both. With flushed_ at 1,000,
    // twelve bytes at 990 put ten into the file and two at the start of gathered_. The whole range
    // must have been appended already.
    const std::size_t inFile = position < flushed_
                                   ? static_cast<std::size_t>(std::min<std::uint64_t>(
                                         bytes.size(), flushed_ - position))
                                   : 0;
    if (inFile > 0) file_.WriteAt(position, bytes.data(), inFile);
    if (inFile < bytes.size()) {
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(inFile), bytes.end(),
                  gathered_.begin() + static_cast<std::ptrdiff_t>(position + inFile - flushed_));
    }
}

void RepairedArchive::BeginEntry(RepairedEntryHeader header) {
    begun_ = std::move(header);
    begunAt_ = position_;
    // Whether the entry has Zip64 fields is settled here, since the header cannot grow once data
    // follows it. EndEntry fills in whichever layout was chosen.
    if (begun_.mayNeedZip64) begun_.versionNeeded = std::max(begun_.versionNeeded, kZip64Version);
    std::string local;
    local.reserve(zip::kLocalHeaderSize + begun_.name.size() + begun_.extra.size() + 20);
    PutSignature(local, zip::kLocalHeaderSignature);
    Put16(local, begun_.versionNeeded);
    Put16(local, begun_.flag);
    Put16(local, begun_.method);
    Put16(local, begun_.modTime);
    Put16(local, begun_.modDate);
    Put32(local, begun_.crc32);
    Put32(local, begun_.mayNeedZip64 ? kNarrowLimit : begun_.compressedSize);
    Put32(local, begun_.mayNeedZip64 ? kNarrowLimit : begun_.uncompressedSize);
    Put16(local, begun_.name.size());
    // The Zip64 field takes 20 bytes: 4 for its id and length, 16 for the two sizes.
    Put16(local, begun_.extra.size() + (begun_.mayNeedZip64 ? 20 : 0));
    local += begun_.name;
    local += begun_.extra;
    if (begun_.mayNeedZip64) {
        Put16(local, zip::kZip64ExtraId);
        Put16(local, 16);
        Put64(local, begun_.uncompressedSize);
        Put64(local, begun_.compressedSize);
    }
    Put(local);
    dataStart_ = position_;
}

void RepairedArchive::WriteData(std::span<const std::uint8_t> bytes) {
    Append(bytes.data(), bytes.size());
}

void RepairedArchive::RestartData() {
    CutTo(dataStart_);
}

void RepairedArchive::DropEntry() {
    CutTo(begunAt_);
}

bool RepairedArchive::EndEntry(std::uint32_t crc32, std::uint64_t compressedSize,
                               std::uint64_t uncompressedSize) {
    const bool wide = compressedSize >= kNarrowLimit || uncompressedSize >= kNarrowLimit;
    // The header has no room for sizes this large, so the entry is taken back and the caller is
    // told with false.
    if (wide && !begun_.mayNeedZip64) {
        DropEntry();
        return false;
    }
    // Data written past the stream's stated end is cut off now, as the descriptor or the next
    // header must follow directly.
    if (compressedSize < DataLength()) CutTo(dataStart_ + compressedSize);
    begun_.crc32 = crc32;
    begun_.compressedSize = compressedSize;
    begun_.uncompressedSize = uncompressedSize;
    std::string fields;
    Put32(fields, crc32);
    if (begun_.mayNeedZip64) {
        // The CRC-32 stands 14 bytes into the local header, after the signature and five 16-bit
        // fields. The 32-bit sizes behind it keep their markers, and the real ones go into the
        // Zip64 field.
        Overwrite(begunAt_ + 14, fields);
        fields.clear();
        Put64(fields, uncompressedSize);
        Put64(fields, compressedSize);
        // The last 4 bytes skip the field's id and length. Its uncompressed size comes first, the
        // reverse of the plain header and of the descriptor.
        const std::uint64_t zip64Data =
            begunAt_ + zip::kLocalHeaderSize + begun_.name.size() + begun_.extra.size() + 4;
        Overwrite(zip64Data, fields);
    } else {
        Put32(fields, compressedSize);
        Put32(fields, uncompressedSize);
        Overwrite(begunAt_ + 14, fields);
    }
    // An entry whose flag announces a descriptor gets one, as readers that
    // follow the local headers expect.
    if (begun_.flag & zip::kFlagDataDescriptor) {
        std::string descriptor;
        PutSignature(descriptor, zip::kDescriptorSignature);
        Put32(descriptor, crc32);
        if (begun_.mayNeedZip64) {
            Put64(descriptor, compressedSize);
            Put64(descriptor, uncompressedSize);
        } else {
            Put32(descriptor, compressedSize);
            Put32(descriptor, uncompressedSize);
        }
        Put(descriptor);
    }
    // The entry is kept only once its bytes are in the file.
    Flush();
    // begun_ is moved from here, so its name is read from the kept entry afterwards. If the flush
    // above throws, the entry is not listed, and DropEntry can still cut it away.
    const Kept& kept = entries_.emplace_back(Kept{std::move(begun_), begunAt_});
    names_.Insert(kept.header.name);
    begun_ = {};
    return true;
}

std::filesystem::path RepairedArchive::Finish(std::string_view comment) {
    // An entry begun must have been ended or dropped by now, or its bytes would stay in the
    // archive with no central record.
    const std::uint64_t centralStart = position_;
    std::string central;
    for (const Kept& kept : entries_) {
        const RepairedEntryHeader& header = kept.header;
        std::string zip64;
        // Only values whose 32-bit field holds the marker are given, in this fixed order: a small
        // entry that starts at 5 GiB gets 8 bytes, its offset alone.
        if (header.uncompressedSize >= kNarrowLimit) Put64(zip64, header.uncompressedSize);
        if (header.compressedSize >= kNarrowLimit) Put64(zip64, header.compressedSize);
        if (kept.offset >= kNarrowLimit) Put64(zip64, kept.offset);
        std::string extra = header.extra;
        if (!zip64.empty()) {
            Put16(extra, zip::kZip64ExtraId);
            Put16(extra, zip64.size());
            extra += zip64;
        }
        const std::uint16_t needed =
            zip64.empty() ? header.versionNeeded : std::max(header.versionNeeded, kZip64Version);
        PutSignature(central, zip::kCentralHeaderSignature);
        Put16(central, header.versionMadeBy);
        Put16(central, needed);
        Put16(central, header.flag);
        Put16(central, header.method);
        Put16(central, header.modTime);
        Put16(central, header.modDate);
        Put32(central, header.crc32);
        Put32(central, Narrow(header.compressedSize));
        Put32(central, Narrow(header.uncompressedSize));
        Put16(central, header.name.size());
        Put16(central, extra.size());
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        Put32(central, header.externalAttributes);
        Put32(central, Narrow(kept.offset));
        central += header.name;
        central += extra;
        // Written in blocks: an archive of a million entries needs no copy
        // of its whole central directory in memory.
        if (central.size() >= (1U << 20)) {
            Put(central);
            central.clear();
        }
    }
    Put(central);
    const std::uint64_t centralSize = position_ - centralStart;
    const std::uint64_t count = entries_.size();
    std::string end;
    // The Zip64 records are needed as soon as one value does not fit the plain end record: 70,000
    // entries call for them even in a small archive, and the plain count then reads 65,535.
    const bool zip64 =
        count >= 0xFFFF || centralStart >= kNarrowLimit || centralSize >= kNarrowLimit;
    if (zip64) {
        const std::uint64_t recordAt = position_;
        PutSignature(end, zip::kZip64EndSignature);
        // The length of the rest of this record, without its signature and this field: 2 + 2 + 4 +
        // 4 and four times 8.
        Put64(end, 44);
        Put16(end, kZip64Version);
        Put16(end, kZip64Version);
        Put32(end, 0);
        Put32(end, 0);
        Put64(end, count);
        Put64(end, count);
        Put64(end, centralSize);
        Put64(end, centralStart);
        PutSignature(end, zip::kZip64LocatorSignature);
        Put32(end, 0);
        Put64(end, recordAt);
        Put32(end, 1);
    }
    // The comment's length field has 16 bits, so a longer comment is cut to 65,535 bytes.
    const std::string_view kept = comment.substr(0, std::min<std::size_t>(comment.size(), 0xFFFF));
    PutSignature(end, zip::kEndSignature);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, std::min<std::uint64_t>(count, 0xFFFF));
    Put16(end, std::min<std::uint64_t>(count, 0xFFFF));
    Put32(end, Narrow(centralSize));
    Put32(end, Narrow(centralStart));
    Put16(end, kept.size());
    end += kept;
    Put(end);
    Flush();
    file_.Close();
    // Tries numbered names until the rename succeeds. The file is closed first, with everything
    // flushed, so the final name never stands for a half-written archive.
    for (std::uint64_t number = 2; !folder_.Rename(partialName_, name_, false); ++number) {
        name_ = platform::NumberedName(wanted_, number);
    }
    // Set last: if anything before it throws, the destructor still removes the partial file.
    finished_ = true;
    return Path();
}

}  // namespace kelvaro
