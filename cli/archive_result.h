#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/diagnosis.h"
#include "cli/saved_entries.h"
#include "engine/storage/byte_range.h"

namespace kelvaro::cli {

// The exit statuses of tarnwick-cli.
enum class ExitStatus : int {
    Success = 0,        // every entry of every archive was verified (or listed, undamaged)
    ArchiveFailed = 1,  // an archive was missing, unreadable or yielded no entry
    UsageError = 2,     // the command line or one of its values is wrong; nothing was done
    NotVerified = 3,    // an entry was not written whole and verified
    Stopped = 130,      // SIGINT or SIGTERM stopped the run; the report tells what was done
};

// The graver of two statuses: a usage error above an archive that failed, which
// is above an entry that was not verified, which is above success. An archive
// that yields nothing loses more than an entry that is wrong, so it decides.
ExitStatus Graver(ExitStatus first, ExitStatus second) noexcept;

// What became of one archive of the command line.
struct ArchiveResult {
    std::filesystem::path path;  // as given
    // Why it could not be read ("no such file", "is a folder"...); empty when it could.
    std::string problem;
    // The entries that the listing showed, once the archive has been listed.
    std::optional<int> listedEntries;
    // The save reached it: folder is where its entries went, entries what became of them.
    bool saved = false;
    std::filesystem::path folder;
    // Its entries go into a repaired archive, written at repairedArchive
    // (empty when none was finished) in place of a folder.
    bool intoRepairedArchive = false;
    std::filesystem::path repairedArchive;
    // The code page its names that are not UTF-8 were read in, once opened.
    std::string nameCodePage;
    SavedEntries entries;
    // Why the save could not write it at all (its folder cannot be made: the
    // system's message); empty when it could.
    std::string saveError;
    // The stretches of the archive that the save could not read.
    std::vector<ByteRange> unreadable;
    // What is wrong with the archive's records, once it was opened.
    std::vector<Finding> diagnosis;

    // How this archive alone ends the run: with a save, by the outcomes of its
    // entries (no entry at all is a failure, an archive the save could not
    // write is NotVerified: what it holds is not saved) and whether all of it
    // could be read, since an unreadable stretch may have held more; with a
    // listing only, which decodes nothing, by whether it listed any entry and
    // showed no damage.
    ExitStatus Status(bool saving) const;
};

}  // namespace kelvaro::cli
