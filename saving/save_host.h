#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

#include "engine/extraction/archive_structure.h"
#include "engine/extraction/extraction_outcome.h"
#include "engine/records/file_header.h"
#include "engine/storage/byte_range.h"

namespace kelvaro {

// What the save worker needs of the file saving dialog: its two bars (0-100),
// its three texts and its saving-done flag. The dialog applies each call before
// it returns; the command line and the tests implement it directly. The worker
// sends only changes of the bars.
class SaveHost {
  public:
    virtual ~SaveHost() = default;

    virtual void SetCurrentProgress(int percent) = 0;  // this archive (control 1021)
    virtual void SetOverallProgress(int percent) = 0;  // the whole save (control 1032)
    virtual void ShowArchive(const std::filesystem::path& archive) = 0;  // control 1018
    // "number / count" (controls 1019 and 1012).
    virtual void ShowArchiveNumber(int number) = 0;
    virtual void ShowArchiveCount(int count) = 0;
    // The folder written into, or the repaired archive being written (control 1020).
    virtual void ShowDestinationFolder(const std::filesystem::path& folder) = 0;
    // What the open saw of the records of the archive being saved, once it
    // is open and before its entries are written.
    virtual void ArchiveOpened(const ArchiveStructure& /*structure*/) {}
    // What became of entry `index` of the archive being saved (its name with
    // "\" separators), once its extraction has ended, also when it raised.
    // After the entries written come those the open knew of but could not
    // read (NotFound, CutShort), numbered on from the last entry written.
    virtual void EntrySaved(std::size_t /*index*/, const CFileHeader& /*entry*/,
                            const ExtractionOutcome& /*outcome*/) {}
    // The archive shown last is not saved: its folder cannot be made (why: the
    // system's message). Nothing of it is written.
    virtual void ArchiveNotSaved(const std::string& /*why*/) {}
    // The repaired archive of the archive shown last is finished, at path.
    virtual void RepairedArchiveWritten(const std::filesystem::path& /*path*/) {}
    // The code page in which the names of the archive being saved that are
    // not UTF-8 were read (an iconv name), once it is open.
    virtual void ArchiveNamesRead(const std::string& /*codePage*/) {}
    // The stretches of the archive being saved that could not be read, once
    // after its entries, when there are any.
    virtual void ArchiveUnreadable(std::span<const ByteRange> /*ranges*/) {}
    // Raises the saving-done flag and requests a repaint. Not called when the
    // save ended early.
    virtual void SavingDone() = 0;
};

}  // namespace kelvaro
