#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/extraction/extraction_outcome.h"
#include "engine/records/file_header.h"

namespace kelvaro::cli {

// One entry as the save left it, kept to what the summary and the report
// print: an archive of a million small files must not cost a copy of every
// header and outcome. Its name lies in the texts of the SavedEntries that
// holds it; its output path is told by its name, as nearly every entry's is.
struct SavedEntry {
    std::size_t index = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint64_t bytesWritten = 0;
    std::uint64_t nameAt = 0;  // where its name ("\\" separators) starts in the texts
    std::uint32_t nameSize = 0;
    std::uint32_t storedCrc32 = 0;
    std::uint32_t computedCrc32 = 0;
    ExtractionOutcome::Kind kind = ExtractionOutcome::Kind::NotCreated;
    std::uint16_t method = 0;
    bool inRepairedArchive = false;
    // The file written is the name's path beneath the archive's folder.
    bool outputIsName = false;
    // The outcome whole, when it says more than its kind, bytes and CRC-32
    // (a detail, notes, unreadable stretches, salvage, a file written under
    // another name): rare, and kept only then.
    std::unique_ptr<const ExtractionOutcome> whole;

    bool IsVerified() const noexcept { return kind == ExtractionOutcome::Kind::Verified; }
};

// The entries of one archive's save in their order, their names in one shared
// text. A verified entry is only counted unless verified ones are kept: the
// summary names the others alone, and only a report lists every entry.
class SavedEntries {
  public:
    void KeepVerified(bool keep) noexcept { keepVerified_ = keep; }
    // folder: where the archive's entries go; output paths beneath it keep
    // only what comes after it.
    void Add(std::size_t index, const CFileHeader& header, const ExtractionOutcome& outcome,
             const std::filesystem::path& folder);
    // Room for count entries, when every one is to be kept.
    void Reserve(std::size_t count);

    // The entries saved, kept or only counted.
    std::size_t size() const noexcept { return added_; }
    bool empty() const noexcept { return added_ == 0; }
    std::size_t Verified() const noexcept { return verified_; }
    std::size_t InRepairedArchive() const noexcept { return inRepairedArchive_; }

    // The entries kept, in their order: every one not verified, and the
    // verified ones when they are kept.
    auto begin() const noexcept { return entries_.begin(); }
    auto end() const noexcept { return entries_.end(); }

    std::string_view Name(const SavedEntry& entry) const;
    // The outcome as the save told it, output path included.
    ExtractionOutcome Outcome(const SavedEntry& entry, const std::filesystem::path& folder) const;

  private:
    std::vector<SavedEntry> entries_;
    std::string texts_;
    bool keepVerified_ = true;
    std::size_t added_ = 0;
    std::size_t verified_ = 0;
    std::size_t inRepairedArchive_ = 0;
};

}  // namespace kelvaro::cli
