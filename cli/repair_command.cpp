#include "cli/repair_command.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <system_error>

#include "analysis/analysis_worker.h"
#include "analysis/archive_facades.h"
#include "analysis/run_state.h"
#include "cli/archive_summary.h"
#include "cli/console_hosts.h"
#include "cli/entry_selection.h"
#include "cli/json_report.h"
#include "cli/stop_signals.h"
#include "cli/terminal_text.h"
#include "engine/records/zip_format.h"
#include "engine/storage/joined_file.h"
#include "platform/file.h"
#include "platform/folder.h"
#include "platform/settings.h"
#include "platform/text_codec.h"
#include "saving/save_worker.h"

namespace kelvaro::cli {

namespace {

namespace fs = std::filesystem;

void PrintError(const std::string& text) {
    std::cerr << "tarnwick-cli: " << EscapeControls(text) << '\n';
}

// Why the archive cannot be repaired (empty when it can be read), and whether it
// still goes to the workers: an unreadable regular file does, so that they
// report and log it as the program would; what is missing or is no file at all
// does not, as the main window never lists it. A FIFO or a device is never
// opened here, so it cannot keep the run waiting.
struct ArchiveCheck {
    std::string problem;
    bool repair = true;
};

ArchiveCheck Check(const fs::path& archive) {
    std::error_code error;
    const fs::file_status status = fs::status(archive, error);
    if (status.type() == fs::file_type::not_found) return {"no such file", false};
    if (error) return {error.message(), false};
    if (fs::is_directory(status)) return {"is a folder", false};
    if (!fs::is_regular_file(status)) return {"not a regular file", false};
    std::uint64_t length = 0;
    try {
        length = JoinedFile::OpenForReading(archive).Length();
    } catch (const platform::FileError& failure) {
        return {std::strerror(failure.ErrorNumber()), true};
    }
    // The workers would pass over it without a word, as the program does.
    if (length < zip::kLocalHeaderSize) {
        return {"too small to hold an entry (" + std::to_string(length) + " bytes)", false};
    }
    return {};
}

// The results of the archives of the command line, in order, and those that
// go to the workers, in the order of the run's archive list.
struct Run {
    std::vector<ArchiveResult> results;
    std::vector<ArchiveResult*> queue;
};

// Fills the run's archive list as the main window's Repair does.
void PrepareRun(const CliOptions& options, Run& run) {
    run.results.resize(options.archives.size());
    SourceFileList().Clear();
    for (std::size_t i = 0; i < options.archives.size(); ++i) {
        ArchiveResult& result = run.results[i];
        result.path = options.archives[i];
        result.intoRepairedArchive = options.repairedArchive;
        // Only a report lists the verified entries one by one.
        result.entries.KeepVerified(options.report.has_value());
        const ArchiveCheck check = Check(result.path);
        result.problem = check.problem;
        if (!check.problem.empty())
            PrintError("cannot read " + result.path.native() + ": " + check.problem);
        if (!check.repair) continue;
        SourceFileList().Append(result.path);
        run.queue.push_back(&result);
    }
    SetTotalFileCount(static_cast<int>(run.queue.size()));
    SetRepairMode(options.mode);
}

void ListAll(const Run& run, const CliOptions& options, CZipArchive& archive,
             ProgressLine& progress, EntrySelection& selection, WorkerControl& control) {
    const int count = static_cast<int>(run.queue.size());
    for (int number = 1; number <= count; ++number) {
        if (!control.CheckPoint()) return;
        ArchiveResult& result = *run.queue[static_cast<std::size_t>(number - 1)];
        ConsoleAnalysisHost host(progress, result, number, count, selection, options.namesOnly);
        AnalysisWorker(host, control, archive).Run();
        result.listedEntries = host.RowCount();
        const std::vector<std::string> unmatched = selection.TakeUnmatched();
        // The save that follows gives the summary.
        if (options.Decodes()) continue;
        if (options.verbosity == Verbosity::Quiet && result.Status(false) == ExitStatus::Success) {
            continue;
        }
        WriteUnmatched(std::cerr, result, unmatched);
        WriteListingSummary(std::cerr, result);
    }
}

// Where the entries go: nowhere for a test; straight into the destination
// for the one archive of the command line, as unzip -d does; else a new
// folder for each archive named after it, so that no archive's files mix
// with another's.
SaveRequest RequestFor(const CliOptions& options, EntrySelection& selection) {
    SaveRequest request = SaveRequest::ForAllArchives(options.destination.value_or(fs::path()));
    if (options.test) {
        request.folders = ArchiveFolders::None;
    } else if (options.repairedArchive) {
        request.folders = ArchiveFolders::RepairedArchive;
        request.includeDamaged =
            options.includeDamaged || platform::ReadSetting(platform::IncludeDamaged) == "1";
    } else if (options.archives.size() == 1) {
        request.folders = ArchiveFolders::Destination;
    } else {
        request.folders = ArchiveFolders::NamedAfterArchive;
    }
    if (!selection.PicksAll()) {
        request.selects = [&selection](const std::string& name) { return selection.Picks(name); };
    }
    return request;
}

void SaveAll(const Run& run, const CliOptions& options, CZipArchive& archive,
             ProgressLine& progress, EntrySelection& selection, SaveControl& control,
             const StopOnSignals& signals) {
    ConsoleSaveHost host(progress, run.queue, options.verbosity, selection,
                         options.test ? "Testing" : "Saving");
    SaveWorker(host, control, RequestFor(options, selection), archive).Run();
    if (host.Done()) return;
    progress.Clear();
    if (signals.Stopped()) {
        // Its entries written so far, the one stopped midway among them, are in
        // its result.
        if (ArchiveResult* stopped = host.Unfinished()) stopped->problem = "stopped by a signal";
        PrintError("saving stopped by a signal");
    } else if (ArchiveResult* vanished = host.Unfinished()) {
        // The save ends at an archive that vanished since the run began.
        vanished->problem = "no longer exists";
        PrintError("saving stopped: " + vanished->path.native() + " no longer exists");
    }
    for (ArchiveResult* result : run.queue) {
        if (!result->saved && result->problem.empty())
            result->problem = "not saved: the save stopped before it";
    }
}

// The report is written under a partial name beside its place and takes its
// place only when complete, so that a run killed midway leaves the earlier
// report whole. The partial file is made before any work, so that a wrong path
// costs nothing.
struct ReportFile {
    platform::Folder folder;
    std::string name;
    std::string partialName;
    platform::File file;
};

void PrintReportError(const fs::path& path, const platform::FileError& failure) {
    PrintError("--report: cannot write the report " + path.native() + ": " +
               std::strerror(failure.ErrorNumber()));
}

std::optional<ReportFile> OpenReport(const fs::path& path) {
    try {
        if (!path.has_filename()) throw platform::FileError("create", path, EISDIR);
        ReportFile report{platform::Folder::Open(path.has_parent_path() ? path.parent_path() : "."),
                          path.filename().native(),
                          path.filename().native() + CZipArchive::kPartialSuffix,
                          {}};
        report.file = report.folder.CreateNewFile(report.partialName);
        return report;
    } catch (const platform::FileError& failure) {
        PrintReportError(path, failure);
        return std::nullopt;
    }
}

bool WriteReport(ReportFile& report, const Run& run, RepairMode mode) {
    // Written in blocks as it is made: the report of a million entries would
    // take hundreds of megabytes whole.
    constexpr std::size_t kBlock = 1 << 16;
    std::string block;
    const auto flush = [&] {
        report.file.Write(block.data(), block.size());
        block.clear();
    };
    try {
        WriteReportText(run.results, mode, [&](std::string_view piece) {
            block += piece;
            if (block.size() >= kBlock) flush();
        });
        flush();
        report.file.Close();
        report.folder.Rename(report.partialName, report.name, true);
        return true;
    } catch (const platform::FileError& failure) {
        PrintReportError(report.folder.Path() / report.name, failure);
        return false;
    }
}

}  // namespace

ExitStatus RunRepair(const CliOptions& options) {
    if (options.destination) {
        std::error_code error;
        fs::create_directories(*options.destination, error);
        if (error || !fs::is_directory(*options.destination)) {
            PrintError("--dest: cannot make the folder " + options.destination->native() + ": " +
                       (error ? error.message() : "a file of that name stands in the way"));
            return ExitStatus::UsageError;
        }
    }
    std::optional<ReportFile> report;
    if (options.report) {
        report = OpenReport(*options.report);
        if (!report) return ExitStatus::UsageError;
    }

    Run run;
    PrepareRun(options, run);
    const bool saving = options.Decodes();
    WorkerControl control;
    const StopOnSignals signals(control);
    if (!run.queue.empty()) {
        // One facade for the analysis and one for the save, as in the program.
        if (!options.codePage) {
            const std::string notice =
                platform::UnknownCodePageNotice(platform::ReadSetting(platform::CodePage));
            if (!notice.empty()) PrintError(notice);
        }
        const std::string codePage =
            options.codePage.value_or(platform::ReadSetting(platform::CodePage));
        CZipArchive analysisArchive(codePage);
        CZipArchive saveArchive(codePage);
        ApplySalvageSettings(saveArchive, options.salvage);
        ApplyOutputLimitSettings(saveArchive, options.noExpansionLimit);
        ApplyLinkSettings(saveArchive, options.links);
        saveArchive.SetExistingFiles(options.overwrite ? CZipArchive::ExistingFiles::Replace
                                                       : CZipArchive::ExistingFiles::Refuse);
        ProgressLine progress(options.verbosity != Verbosity::Quiet);
        EntrySelection selection(options.only);
        if (options.list) ListAll(run, options, analysisArchive, progress, selection, control);
        if (saving) SaveAll(run, options, saveArchive, progress, selection, control, signals);
    }

    ExitStatus status = ExitStatus::Success;
    for (const auto& result : run.results) status = Graver(status, result.Status(saving));
    if (report && !WriteReport(*report, run, options.mode))
        status = Graver(status, ExitStatus::ArchiveFailed);
    return signals.Stopped() ? ExitStatus::Stopped : status;
}

}  // namespace kelvaro::cli
