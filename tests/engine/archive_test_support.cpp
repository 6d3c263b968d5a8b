/*
 * Gives engine tests short ways to list an archive's entries and to extract one entry from bytes
 * held in memory. Both set the repair mode before opening, because it is kept outside the archive
 * object.
 */
#include "tests/engine/archive_test_support.h"

#include "engine/records/zip_exception.h"

namespace kelvaro::test {

std::vector<CFileHeader> ReadEntries(const std::filesystem::path& archive, RepairMode mode,
                                     const std::string& codePage) {
    SetRepairMode(mode);
    CZipArchive zip(codePage);
    zip.OpenArchive(archive, 0, 1, 0);
    std::vector<CFileHeader> entries(zip.EntryCount());
    for (std::size_t i = 0; i < entries.size(); ++i) zip.GetEntryInfo(i, entries[i]);
    zip.CloseArchive(true);
    return entries;
}

std::vector<std::string> EntryNames(const std::filesystem::path& archive, RepairMode mode) {
    std::vector<std::string> names;
    for (const CFileHeader& entry : ReadEntries(archive, mode)) names.push_back(entry.fileName);
    return names;
}

void ExtractionFixture::SetUp() {
    ClearDescriptorSeen();
    SetRepairMode(RepairMode::Quick);
}

const ExtractionOutcome& ExtractionFixture::Extract(const std::string& bytes, std::size_t index) {
    // The fixture reuses one archive object and one file name, so the previous archive is closed
    // before in.zip is written again.
    archive_.CloseArchive(true);
    archive_.OpenArchive(dir_.Write("in.zip", bytes), 0, 1, 0);
    try {
        archive_.ExtractEntry(index, out_, 65535);
    } catch (const CZipException&) {
    }
    return archive_.LastOutcome();
}

}  // namespace kelvaro::test
