#include <cstring>
#include <iostream>
#include <system_error>

#include "analysis/analysis_worker.h"
#include "analysis/run_state.h"
#include "cli/cli_options.h"
#include "cli/console_hosts.h"
#include "platform/file.h"
#include "platform/settings.h"
#include "saving/save_worker.h"

namespace {

using kelvaro::CZipArchive;
using kelvaro::cli::CliOptions;

// Says why the archive cannot be repaired; empty when it can be read.
std::string ProblemWith(const std::filesystem::path& archive) {
    std::error_code error;
    if (!std::filesystem::exists(archive, error)) return "no such file";
    if (std::filesystem::is_directory(archive, error)) return "is a folder";
    try {
        kelvaro::platform::File::OpenForReading(archive);
    } catch (const kelvaro::platform::FileError& failure) {
        return std::strerror(failure.ErrorNumber());
    }
    return {};
}

// Fills the run's archive list as the main window's Repair does. Missing
// archives are reported and left out, as the main window never lists them;
// unreadable ones stay, so that the workers report and log them as the
// program would. Returns the exit status so far.
int PrepareRun(const CliOptions& options) {
    int status = 0;
    kelvaro::SourceFileList().Clear();
    for (const auto& path : options.archives) {
        const auto problem = ProblemWith(path);
        if (!problem.empty()) {
            std::cerr << "tarnwick-cli: cannot read " << path.native() << ": " << problem << '\n';
            status = 1;
        }
        if (problem != "no such file") kelvaro::SourceFileList().Append(path);
    }
    kelvaro::SetTotalFileCount(static_cast<int>(kelvaro::SourceFileList().Paths().size()));
    kelvaro::SetRepairMode(options.mode);
    return status;
}

void ListAll(CZipArchive& archive, kelvaro::cli::ProgressLine& progress) {
    const int count = kelvaro::TotalFileCount();
    for (int number = 1; number <= count; ++number) {
        kelvaro::cli::ConsoleAnalysisHost host(progress, number, count);
        kelvaro::WorkerControl control;
        kelvaro::AnalysisWorker(host, control, archive).Run();
    }
}

bool SaveAll(CZipArchive& archive, kelvaro::cli::ProgressLine& progress,
             const std::filesystem::path& destination) {
    kelvaro::cli::ConsoleSaveHost host(progress);
    kelvaro::SaveControl control;
    kelvaro::SaveWorker(host, control, kelvaro::SaveRequest::ForAllArchives(destination), archive)
        .Run();
    if (host.Done()) return true;
    progress.Clear();
    std::cerr << "tarnwick-cli: saving stopped: " << host.Archive().native()
              << " no longer exists\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    CliOptions options;
    if (const auto status = kelvaro::cli::ParseCommandLine(argc, argv, options)) return *status;
    int status = PrepareRun(options);
    if (kelvaro::TotalFileCount() == 0) return status;

    // One facade for the analysis and one for the save, as in the program.
    const std::string codePage = kelvaro::platform::ReadSetting(kelvaro::platform::CodePage);
    CZipArchive analysisArchive(codePage);
    CZipArchive saveArchive(codePage);
    kelvaro::cli::ProgressLine progress;
    if (options.list) ListAll(analysisArchive, progress);
    if (options.destination && !SaveAll(saveArchive, progress, *options.destination)) status = 1;
    return status;
}
