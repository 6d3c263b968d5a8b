#include <cstring>
#include <iostream>
#include <system_error>

#include "analysis/entry_row.h"
#include "cli/cli_options.h"
#include "engine/zip_archive.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/local_time.h"
#include "saving/destination_folder.h"

namespace {

using kelvaro::CZipArchive;
using kelvaro::cli::CliOptions;

// Names the archive and says why it cannot be repaired; empty when it can be read.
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

void ListEntries(CZipArchive& archive) {
    kelvaro::CFileHeader entry;
    for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
        if (!archive.GetEntryInfo(i, entry)) continue;
        const auto texts = kelvaro::EntryRow::FromHeader(entry).Texts();
        for (std::size_t column = 0; column < texts.size(); ++column)
            std::cout << (column ? "\t" : "") << texts[column];
        std::cout << '\n';
    }
}

void SaveEntries(CZipArchive& archive, const std::filesystem::path& destination) {
    const auto folder = kelvaro::DestinationFolderName(
        destination, kelvaro::platform::ToLocalTime(std::time(nullptr)));
    kelvaro::platform::MakeDirectory(folder);
    for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
        try {
            archive.ExtractEntry(i, folder, 65535);
        } catch (const std::exception&) {
            // A damaged entry yields what it can; the others are still saved.
        }
    }
}

int Repair(const CliOptions& options) {
    kelvaro::SetRepairMode(options.mode);
    CZipArchive archive;
    int status = 0;
    for (const auto& path : options.archives) {
        if (const auto problem = ProblemWith(path); !problem.empty()) {
            std::cerr << "tarnwick-cli: cannot read " << path.native() << ": " << problem << '\n';
            status = 1;
            continue;
        }
        try {
            archive.OpenArchive(path, 0, 1, 0);
            if (options.list) ListEntries(archive);
            if (options.destination) SaveEntries(archive, *options.destination);
        } catch (const std::exception& failure) {
            std::cerr << "tarnwick-cli: " << path.native() << ": " << failure.what() << '\n';
        }
        archive.CloseArchive(true);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    CliOptions options;
    if (const auto status = kelvaro::cli::ParseCommandLine(argc, argv, options)) return *status;
    return Repair(options);
}
