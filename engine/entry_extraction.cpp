// Writing one entry of the open archive as a plain file: whatever part of
// its data decompresses is kept, and the CRC-32 is never held against it.
#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/entry_path.h"
#include "engine/zip_archive.h"
#include "engine/zip_format.h"
#include "platform/filesystem.h"

namespace kelvaro {

// True means the entry was dealt with, which includes skipped and damaged ones; false comes from a
// zero buffer size, a failed OpenEntry or an output that cannot be created.
bool CZipArchive::ExtractEntry(std::size_t index, const std::filesystem::path& destinationFolder,
                               std::size_t bufferSize) {
    if (bufferSize == 0) return false;
    storage_.ShortRead = false;
    CFileHeader entry;
    GetEntryInfo(index, entry);
    const EntryOutputPath target = RelativeOutputPath(entry.fileName);

    // Skipped entries count as written.
    if (entry.fileName.empty()) return true;
    // With sizesUnknown set, zeros here do not show that the entry is empty, so such an entry is
    // still decoded.
    const bool empty = entry.crc32 == 0 && entry.compressedSize == 0 && entry.uncompressedSize == 0;
    if (empty && !entry.sizesUnknown) return true;  // folders and empty files
    if (target.leavesFolder) return true;

    if (!OpenEntry(index)) return false;
    const std::filesystem::path outputPath = destinationFolder / target.relative;
    ForceDirectory(outputPath.parent_path());
    platform::File output;
    try {
        output = platform::File::CreateForWriting(outputPath);
    } catch (const platform::FileError&) {
        // OpenEntry has already set up the input buffer and perhaps an inflate state; both are
        // released here.
        AbandonEntry();
        return false;
    }
    output.TryLockExclusive();

    CAutoBuffer buffer;
    buffer.Allocate(bufferSize);
    for (;;) {
        const std::size_t produced = ReadEntryData(buffer.Data(), bufferSize);
        // Written before the failure flag is looked at, so the output gathered ahead of the damage
        // is kept.
        output.Write(buffer.Data(), produced);
        if (DecompressFailed) {
            // Damaged data ends the file; it keeps the time of its creation.
            DecompressFailed = false;
            AbandonEntry();
            return true;
        }
        // A block not filled marks the end. An entry of 8192 bytes read with a 4096-byte buffer
        // fills two blocks, and a third call returning 0 ends the loop.
        if (storage_.ShortRead || produced != bufferSize) {
            // Closed first, because CloseEntry sets the time by path and a later write could
            // change it again.
            output.Close();
            CloseEntry(outputPath);
            storage_.ShortRead = false;
            return true;
        }
    }
}

bool CZipArchive::OpenEntry(std::size_t index) {
    if (!centralDir_.IsValidIndex(index)) return false;
    AbandonEntry();  // what an earlier error left half open
    info_.input.Allocate(CZipInternalInfo::kInputBufferSize);
    const CCentralDir::DataExtent extent = centralDir_.OpenFile(index);
    const CFileHeader& entry = centralDir_[index];
    method_ = entry.method;
    untilStreamEnd_ = entry.sizesUnknown;
    entryTime_ = entry.ModificationTime();

    // Zeroing leaves avail_in at 0, which makes ReadEntryData fetch input first; stored entries
    // use next_in and avail_in too, as a plain read position.
    info_.stream = z_stream{};
    if (method_ == zip::kMethodDeflated) {
        info_.stream.zalloc = &CZipArchive::Allocate;
        info_.stream.zfree = &CZipArchive::Free;
        info_.stream.opaque = this;
        // Negative window bits select raw deflate, as ZIP holds it, without zlib's header and
        // checksum.
        const int result = inflateInit2(&info_.stream, -MAX_WBITS);
        if (result != Z_OK && result != Z_NEED_DICT) CZipException::Throw(result, storage_.Path());
        // Set only once the stream is initialised, since EndDecompressor calls inflateEnd on the
        // strength of it.
        inflating_ = true;
    }
    info_.compressedLeft = extent.compressed;
    info_.uncompressedLeft = extent.uncompressed;
    extracting_ = true;
    return true;
}

std::size_t CZipArchive::ReadEntryData(std::uint8_t* buffer, std::size_t size) {
    if (!extracting_ || size == 0) return 0;
    z_stream& stream = info_.stream;
    // Never more than the entry has left: with 1000 bytes to go and a 4096-byte buffer, space is
    // 1000.
    std::size_t space =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, info_.uncompressedLeft));
    std::size_t produced = 0;
    while (space > 0) {
        if (stream.avail_in == 0 && info_.compressedLeft > 0) {
            const auto request = static_cast<std::size_t>(
                std::min<std::uint64_t>(CZipInternalInfo::kInputBufferSize, info_.compressedLeft));
            const std::size_t got = storage_.Read(info_.input.Data(), request, false);
            info_.compressedLeft -= request;
            stream.next_in = info_.input.Data();
            stream.avail_in = static_cast<uInt>(got);
            if (got == 0) return produced;
        }
        std::size_t made;
        if (method_ == zip::kMethodStored) {
            made = std::min<std::size_t>(space, stream.avail_in);
            // The input ran out before the declared size; without this return the loop would never
            // end.
            if (made == 0) return produced;
            std::memcpy(buffer + produced, stream.next_in, made);
            stream.next_in += made;
            stream.avail_in -= static_cast<uInt>(made);
        } else {
            stream.next_out = buffer + produced;
            // avail_out is a uInt, so a larger space is filled over several rounds.
            stream.avail_out = static_cast<uInt>(std::min<std::size_t>(space, UINT_MAX));
            const uInt before = stream.avail_out;
            const int result = inflate(&stream, Z_SYNC_FLUSH);
            // Z_BUF_ERROR means inflate could make no progress, as when the input is used up; it
            // ends the entry like damage does.
            if (result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_BUF_ERROR) {
                DecompressFailed = true;
                return produced;
            }
            made = before - stream.avail_out;
            if (result == Z_STREAM_END) {
                // When the stream's end decides, nothing is left after it: if this block came out
                // exactly full, the next call returns 0 without calling inflate again.
                info_.uncompressedLeft = untilStreamEnd_ ? 0 : info_.uncompressedLeft - made;
                return produced + made;
            }
        }
        info_.uncompressedLeft -= made;
        space -= made;
        produced += made;
    }
    return produced;
}

bool CZipArchive::CloseEntry(const std::filesystem::path& outputPath) {
    if (!extracting_) return false;
    EndDecompressor();
    // An empty path sets no time. On failure extracting_ stays set, so the next OpenEntry frees
    // the input buffer through AbandonEntry.
    if (!outputPath.empty() && !platform::SetModificationTime(outputPath, entryTime_)) {
        return false;
    }
    centralDir_.CloseFile();
    extracting_ = false;
    info_.input.Release();
    return true;
}

// Does nothing when no entry is open, so OpenEntry can call it every time.
void CZipArchive::AbandonEntry() noexcept {
    if (!extracting_) return;
    EndDecompressor();
    extracting_ = false;
    info_.input.Release();
}

void CZipArchive::EndDecompressor() noexcept {
    // Stored entries never set inflating_, and a repeated call finds it cleared.
    if (!inflating_) return;
    inflateEnd(&info_.stream);
    inflating_ = false;
}

}  // namespace kelvaro
