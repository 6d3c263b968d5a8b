#include "tests/fuzz/fuzz_archive.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/zip_archive.h"
#include "platform/file.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;

const fs::path& ScratchFolder() {
    static const fs::path folder = [] {
        const fs::path path =
            fs::temp_directory_path() / ("kelvaro-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

}  // namespace

void FuzzArchive(std::span<const std::uint8_t> bytes) {
    const fs::path archivePath = ScratchFolder() / "input.zip";
    const fs::path output = ScratchFolder() / "out";
    platform::File::CreateForWriting(archivePath).Write(bytes.data(), bytes.size());

    for (RepairMode mode : {RepairMode::Quick, RepairMode::Advance}) {
        SetRepairMode(mode);
        ClearDescriptorSeen();
        CZipArchive archive;
        try {
            archive.OpenArchive(archivePath, 0, 1, 0);
        } catch (const CZipException&) {
        }
        for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
            CFileHeader entry;
            archive.GetEntryInfo(i, entry);
            try {
                archive.ExtractEntry(i, output, 65535);
            } catch (const CZipException&) {
            } catch (const platform::FileError&) {
            }
        }
        archive.CloseArchive(true);
        std::error_code ignored;
        fs::remove_all(output, ignored);
    }
}

}  // namespace kelvaro::test
