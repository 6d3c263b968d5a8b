// Names that are not UTF-8 are read in the code page that all the names of
// their archive tell together, unless one is given.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/extraction/zip_archive.h"
#include "tests/support/encoded_name.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

using Names = std::vector<std::string>;

// Written by a newer tool beside the legacy names, marked as UTF-8.
const std::string kMarkedUtf8 = "Ünïcode/ключ.txt";

std::string WithBackslashes(std::string name) {
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

class LegacyNames : public ::testing::Test {
  protected:
    // An archive of the names in the code page, the marked UTF-8 name after
    // them and, last, one more legacy name whose local header is lost.
    std::filesystem::path Archive(const Names& names, const std::string& codePage) {
        test::ZipWriter writer;
        for (const std::string& name : names) writer.Add(test::Encoded(name, codePage), "data", 0);
        test::Entry marked;
        marked.name = kMarkedUtf8;
        marked.data = "data";
        marked.extraFlags = 0x0800;
        writer.Add(marked).Add(test::Encoded(names.front(), codePage), "lost", 0);
        std::string bytes = writer.Build();
        bytes[writer.LastLayout().local.back()] = 'X';
        return dir_.Write("names.zip", bytes);
    }

    void Open(const std::filesystem::path& path) {
        SetRepairMode(RepairMode::Quick);
        archive_.OpenArchive(path, 0, 1, 0);
    }

    Names Listed() const {
        Names names;
        CFileHeader entry;
        for (std::size_t i = 0; archive_.GetEntryInfo(i, entry); ++i)
            names.push_back(entry.fileName);
        return names;
    }

    test::TempDir dir_;
    CZipArchive archive_;  // the code page told by the names
};

TEST_F(LegacyNames, AreReadInTheCodePageTheirArchiveTells) {
    const struct {
        Names names;
        std::string codePage;
    } cases[] = {
        // 表 ends in the byte of "\": read in CP437 it would split the name.
        {{"表だよ/一覧表.txt", "資料.xls"}, "CP932"},
        {{"ПРИВЕТ.TXT", "Отчет за май.doc"}, "CP866"},
        {{"ПРИВЕТ.TXT", "Отчет за май.doc"}, "CP1251"},
        {{"文件/报告.doc", "中文名称.txt"}, "CP936"},
        {{"Größe.txt", "Übersicht/Menü.doc"}, "CP437"},
    };
    for (const auto& c : cases) {
        Open(Archive(c.names, c.codePage));
        Names expected;
        for (const std::string& name : c.names) expected.push_back(WithBackslashes(name));
        expected.push_back(WithBackslashes(kMarkedUtf8));
        EXPECT_EQ(Listed(), expected) << c.codePage;
        EXPECT_EQ(archive_.NameCodePage(), c.codePage);
        const auto unrecovered = archive_.UnrecoveredEntries();
        ASSERT_EQ(unrecovered.size(), 1u) << c.codePage;
        EXPECT_EQ(unrecovered[0].entry.fileName, expected.front()) << c.codePage;
        archive_.CloseArchive(true);
    }
}

TEST_F(LegacyNames, AGivenCodePageWins) {
    CZipArchive given("CP437");
    SetRepairMode(RepairMode::Quick);
    given.OpenArchive(Archive({"表だよ/一覧表.txt", "資料.xls"}, "CP932"), 0, 1, 0);
    CFileHeader entry;
    ASSERT_TRUE(given.GetEntryInfo(0, entry));
    EXPECT_EQ(entry.fileName, "ò\\é╛éµ\\êΩùùò\\.txt");
    EXPECT_EQ(given.NameCodePage(), "CP437");
}

}  // namespace
}  // namespace kelvaro
