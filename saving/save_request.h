#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analysis/worker_control.h"

namespace kelvaro {

enum class SaveMode { Current, All };

// Where the save puts each archive's entries.
enum class ArchiveFolders {
    // A new folder "QX_Recovered_Zip  d-m-y  h-m-s" in the destination: the program's.
    TimeStamped,
    // A new folder in the destination named after the archive without its
    // extension ("report" for report.zip).
    NamedAfterArchive,
    // The destination itself, which may hold files already.
    Destination,
    // Nowhere: every entry is decoded and checked, and nothing is written.
    None,
    // A new ZIP file in the destination, named after the archive ("report
    // (repaired).docx" for report.docx), holding the entries found whole.
    RepairedArchive,
};

// What the preview hands to the save: which archives, and the folder chosen for them.
struct SaveRequest {
    SaveMode mode = SaveMode::All;
    std::filesystem::path destination;  // as chosen: no trailing separator except "/"
    // Current: the one archive shown (empty when the list is shorter). All: the
    // run's archives in order.
    std::vector<std::filesystem::path> archives;
    // The run's archive count (at least 1): the overall bar's scale, and whether
    // it mirrors the current one.
    int archiveCount = 1;
    ArchiveFolders folders = ArchiveFolders::TimeStamped;
    // Whether an entry is saved, by its name with "\" separators; every entry
    // is when empty. Entries passed over are neither read nor told.
    std::function<bool(const std::string& name)> selects = {};
    // For a repaired archive: what was recovered of damaged entries goes in too.
    bool includeDamaged = false;

    // From the shared run state: the archive at the preview's 1-based number, or all of them.
    static SaveRequest ForCurrentArchive(std::filesystem::path destination, int archiveNumber);
    static SaveRequest ForAllArchives(std::filesystem::path destination);
};

// The file saving dialog's pause, hold and stop requests.
using SaveControl = WorkerControl;

}  // namespace kelvaro
