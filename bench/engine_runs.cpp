#include "bench/engine_runs.h"

#include <exception>

#include "bench/scratch_folder.h"
#include "bench/stopwatch.h"
#include "engine/extraction/zip_archive.h"
#include "engine/scan/scan_reader.h"

namespace kelvaro::bench {
namespace {

// The save passes this buffer size to every extraction.
constexpr std::size_t kExtractBufferSize = 65535;

// Keeps the percentage a progress bar would show, and counts its changes.
class PercentKeeper {
  public:
    OpenProgressListener Listener() {
        return [this](std::uint64_t done, std::uint64_t total) {
            const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
            if (percent != percent_) {
                percent_ = percent;
                ++changes_;
            }
            return 0;
        };
    }
    int Changes() const noexcept { return changes_; }

  private:
    int percent_ = -1;
    int changes_ = 0;
};

// Opens with the mode set and the descriptor flag cleared, as a fresh run
// starts, so every repetition reads the same way.
void Open(CZipArchive& archive, const std::filesystem::path& path, RepairMode mode) {
    SetRepairMode(mode);
    ClearDescriptorSeen();
    archive.OpenArchive(path, 0, 1, 0);
}

}  // namespace

OpenRun TimeOpen(const std::filesystem::path& archive, RepairMode mode) {
    CZipArchive zip;
    PercentKeeper keeper;
    OpenRun run;
    zip.SetOpenProgressListener(keeper.Listener());
    try {
        const Stopwatch watch;
        Open(zip, archive, mode);
        run.seconds = watch.Seconds();
    } catch (...) {
        zip.SetOpenProgressListener({});
        zip.CloseArchive(true);
        throw;
    }
    zip.SetOpenProgressListener({});
    run.entries = zip.EntryCount();
    run.progressChanges = keeper.Changes();
    zip.CloseArchive(true);
    return run;
}

ExtractRun TimeExtract(const std::filesystem::path& archive, RepairMode mode,
                       const std::filesystem::path& scratchParent) {
    CZipArchive zip;
    try {
        Open(zip, archive, mode);
    } catch (...) {
        zip.CloseArchive(true);
        throw;
    }
    const ScratchFolder scratch(scratchParent);
    ExtractRun run;
    const Stopwatch watch;
    for (std::size_t i = 0; i < zip.EntryCount(); ++i) {
        // Like the save: an entry that raises is counted and the next one goes on.
        try {
            if (zip.ExtractEntry(i, scratch.Path(), kExtractBufferSize)) {
                ++run.done;
            } else {
                ++run.failed;
            }
        } catch (const std::exception&) {
            ++run.failed;
        }
    }
    run.seconds = watch.Seconds();
    zip.CloseArchive(true);
    return run;
}

double TimeEngineSearch(const std::filesystem::path& archive, std::uint64_t& hits) {
    const CBigFile file = CBigFile::OpenForReading(archive);
    const Stopwatch watch;
    ScanReader reader(file, archive.string());
    hits = 0;
    for (std::uint64_t position = 0;; ++position) {
        position = reader.Find(position, reader.Length(), zip::kLocalHeaderSignature);
        if (position >= reader.Length()) break;
        ++hits;
    }
    return watch.Seconds();
}

}  // namespace kelvaro::bench
