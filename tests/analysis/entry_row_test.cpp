/*
 * Pins the exact texts of a row: each formatter is checked alone at its limits, then all six
 * together through a stored entry.
 */
#include "analysis/entry_row.h"

#include <gtest/gtest.h>

#include <clocale>

namespace kelvaro {
namespace {

// Sizes are cut, not rounded: 1048575 bytes are almost 1024 KB and read 1023. GB is the last unit,
// so 5120 GB stays as it is.
TEST(SizeText, UsesTheLargestUnitBelow1024WithThreeBlanks) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0   Bytes"},       {1023, "1023   Bytes"},       {1024, "1   KB"},
        {1048575, "1023   KB"}, {1048576, "1   MB"},          {1073741823, "1023   MB"},
        {2147483648, "2   GB"}, {5497558138880, "5120   GB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(SizeText(bytes), text) << bytes;
}

TEST(RatioText, IsTheWholePercentageOfCompressedToUncompressed) {
    // An empty entry gives 0% instead of a division by zero.
    EXPECT_EQ(RatioText(5, 0), "0%");
    EXPECT_EQ(RatioText(3, 2), "150%");
    EXPECT_EQ(RatioText(50'000'000, 100'000'000), "50%");
    EXPECT_EQ(RatioText(99, 100), "99%");
    // compressed × 100 does not fit 64 bits here
    EXPECT_EQ(RatioText(UINT64_MAX / 2, UINT64_MAX), "49%");
}

TEST(TimeText, ReadsInEnglishWhateverTheLocale) {
    std::tm fields{};
    fields.tm_year = 112;
    fields.tm_mon = 2;
    fields.tm_mday = 5;
    fields.tm_hour = 14;
    fields.tm_min = 3;
    fields.tm_sec = 8;
    const std::time_t time = timegm(&fields);  // the tests run with TZ=UTC
    // Copied, because the next setlocale call may overwrite the string it returned.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C.UTF-8");
    EXPECT_EQ(TimeText(time), "05 Mar 2012, 14:03:08");
    std::setlocale(LC_ALL, before.c_str());
}

TEST(EntryRow, FillsTheSixColumnsFromTheEntry) {
    CFileHeader entry;
    entry.fileName = "dir/Pack.txt";  // as the archive stores it
    entry.uncompressedSize = 2048;
    entry.compressedSize = 512;
    entry.crc32 = 0xFFFFFFFF;
    // DOS fields: 14 << 11 | 3 << 5 | 6, the seconds halved, and below (2012 - 1980) << 9 | 3 << 5
    // | 5.
    entry.modTime = 0x7066;  // 14:03:12
    entry.modDate = 0x4065;  // 5 March 2012
    const std::array<std::string, 6> expected = {
        "dir\\Pack.txt", "2   KB", "512   Bytes", "25%", "05 Mar 2012, 14:03:12", "4294967295"};
    EXPECT_EQ(EntryRow::FromStoredEntry(entry).Texts(), expected);
}

}  // namespace
}  // namespace kelvaro
