#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/extraction/zip_archive.h"
#include "tests/support/temp_dir.h"

namespace kelvaro::test {

// Opens the archive in the given mode and returns copies of all its entries.
std::vector<CFileHeader> ReadEntries(const std::filesystem::path& archive, RepairMode mode,
                                     const std::string& codePage = {});
std::vector<std::string> EntryNames(const std::filesystem::path& archive, RepairMode mode);

// A facade in Quick mode that opens archives made in memory and extracts one
// entry at a time into out_, for tests of what an extraction writes and reports.
class ExtractionFixture : public ::testing::Test {
  protected:
    void SetUp() override;

    // Opens bytes as the archive and extracts entry index into out_; an
    // exception ends the extraction as it would end it for any caller.
    const ExtractionOutcome& Extract(const std::string& bytes, std::size_t index = 0);

    TempDir dir_;
    std::filesystem::path out_ = dir_ / "out";
    CZipArchive archive_;
};

}  // namespace kelvaro::test
