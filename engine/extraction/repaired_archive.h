#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/extraction/name_set.h"
#include "platform/file.h"
#include "platform/folder.h"

namespace kelvaro {

// The records of one entry of a repaired archive, as its local and central
// headers give them. The sizes and CRC-32 may change when the entry ends.
struct RepairedEntryHeader {
    std::string name;  // the bytes written as its name
    std::uint16_t versionNeeded = 20;
    std::uint16_t flag = 0;
    std::uint16_t method = 0;
    std::uint16_t modTime = 0;
    std::uint16_t modDate = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    // Extra fields other than Zip64, written alike in both headers.
    std::string extra;
    std::uint16_t versionMadeBy = 20;
    std::uint32_t externalAttributes = 0;
    // The sizes may reach 4 GiB: the local header gets a Zip64 field, which
    // is then there to be filled when the entry ends.
    bool mayNeedZip64 = false;
};

// A new ZIP archive written entry by entry, in order: each entry's local
// header, its data, and, when the archive is finished, a central directory
// that names every entry kept, with Zip64 records only where a size, an
// offset or the count needs them. An entry may be dropped again while it is
// the last one: the file is cut back to where it began. The file is written
// under a partial name and takes its own name only when finished, so that a
// run killed midway leaves nothing that looks like a whole archive.
// An entry's bytes gather in memory and reach the file in large writes, at
// the latest when it ends: a small entry costs one write, and a write that
// fails fails the entry it belongs to, never one ended before.
class RepairedArchive {
  public:
    // The name of the repaired archive of the archive at source: "report
    // (repaired).docx" for report.docx.
    static std::string NameFor(const std::filesystem::path& source);
    // Creates the file in folder under a partial name, never through a link
    // and never over anything there; it is to be NameFor(source), or the
    // first free NumberedName of it when that is taken. Throws
    // platform::FileError when it cannot.
    RepairedArchive(const std::filesystem::path& folder, const std::filesystem::path& source);
    RepairedArchive(const RepairedArchive&) = delete;
    RepairedArchive& operator=(const RepairedArchive&) = delete;
    // Removes the file when it was not finished.
    ~RepairedArchive();

    // The file, for its file system's room and its path in error messages.
    const platform::File& File() const noexcept { return file_; }
    // Where the archive is to be, and once finished, is.
    std::filesystem::path Path() const { return folder_.Path() / name_; }
    bool Finished() const noexcept { return finished_; }
    // Whether an entry kept has the name, byte for byte.
    bool HoldsEntryName(std::string_view name) const { return names_.Contains(name); }
    // The name the entry gets: name, or the first free NumberedName of it
    // when an entry kept already has that name.
    std::string FreeEntryName(const std::string& name) const;

    void BeginEntry(RepairedEntryHeader header);
    void WriteData(std::span<const std::uint8_t> bytes);
    // Cuts the entry's data back to nothing, for a new start of its data.
    void RestartData();
    // The bytes of data written for the entry begun.
    std::uint64_t DataLength() const noexcept { return position_ - dataStart_; }
    // Keeps the entry begun, with its final CRC-32 and sizes, its data cut
    // to compressedSize. False (and the entry is dropped) when the sizes
    // need a Zip64 field its local header has no room for.
    bool EndEntry(std::uint32_t crc32, std::uint64_t compressedSize,
                  std::uint64_t uncompressedSize);
    // Drops the entry begun: the file is cut back to where it began.
    void DropEntry();
    std::size_t EntryCount() const noexcept { return entries_.size(); }
    // Writes the central directory and the end records, with comment, and
    // gives the file its own name (the next free number, should another
    // file have taken it meanwhile). Returns the path of the finished archive.
    std::filesystem::path Finish(std::string_view comment);

  private:
    struct Kept {
        RepairedEntryHeader header;
        std::uint64_t offset;
    };
    void Put(const std::string& bytes);
    void Append(const void* bytes, std::size_t n);
    // Writes the bytes gathered to the file.
    void Flush();
    // Writes bytes at the end of the file; when that fails, the file is cut
    // back to what it held before, as far as it lets itself be cut.
    void WriteOut(const std::uint8_t* bytes, std::size_t n);
    // Cuts the archive back to its first length bytes.
    void CutTo(std::uint64_t length);
    // Overwrites bytes already written, in the file or still in memory.
    void Overwrite(std::uint64_t position, const std::string& bytes);

    platform::Folder folder_;
    std::string wanted_;  // NameFor(source)
    std::string name_;
    std::string partialName_;
    platform::File file_;
    bool finished_ = false;
    // A deque, whose elements stay where they are: names_ points into their names.
    std::deque<Kept> entries_;
    NameSet names_;
    RepairedEntryHeader begun_;
    std::uint64_t begunAt_ = 0;
    std::uint64_t dataStart_ = 0;
    std::uint64_t position_ = 0;
    // The bytes after the first flushed_, not written to the file yet.
    std::vector<std::uint8_t> gathered_;
    std::uint64_t flushed_ = 0;
};

}  // namespace kelvaro
