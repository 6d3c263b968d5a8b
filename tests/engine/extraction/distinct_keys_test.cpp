// Telling whether any two of an archive's output paths are one: the keys'
// check, and the pass over the entries that feeds it.
#include "engine/extraction/distinct_keys.h"
#include "engine/extraction/output_clash_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

#include "engine/extraction/zip_archive.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro::test {
namespace {

std::vector<std::uint64_t> RandomKeys(std::size_t count) {
    std::mt19937_64 random(7);
    std::vector<std::uint64_t> keys(count);
    for (std::uint64_t& key : keys) key = random();
    return keys;
}

TEST(AllDifferent, FindsTheOnePairOfEqualKeysWhereverItLies) {
    EXPECT_TRUE(AllDifferent({}));
    EXPECT_TRUE(AllDifferent(std::vector<std::uint64_t>{42}));
    EXPECT_FALSE(AllDifferent(std::vector<std::uint64_t>{42, 42}));
    // Keys that share their top bits fall into one group, and keys at the
    // ends of the range into the first and last.
    EXPECT_TRUE(AllDifferent(std::vector<std::uint64_t>{0, 1, 2, UINT64_MAX, UINT64_MAX - 1}));
    EXPECT_FALSE(AllDifferent(std::vector<std::uint64_t>{UINT64_MAX, 0, 5, UINT64_MAX}));

    std::vector<std::uint64_t> keys = RandomKeys(100'000);
    EXPECT_TRUE(AllDifferent(keys));
    for (const auto& [from, to] :
         {std::pair<std::size_t, std::size_t>{0, 99'999}, {99'999, 50'000}, {31'337, 31'338}}) {
        std::vector<std::uint64_t> copied = keys;
        copied[to] = copied[from];
        EXPECT_FALSE(AllDifferent(copied)) << from << " copied to " << to;
    }
}

// What the listing is told for archives whose entries do or do not come out
// as one path, as a save into an empty folder writes them.
TEST(OutputClashCheck, SaysYesOnlyWhenTwoFilesComeOutAsOnePath) {
    const struct {
        const char* how;
        std::vector<const char*> names;
        bool mayNumber;
    } cases[] = {
        {"all different", {"a.txt", "dir/a.txt", "dir/b.txt"}, false},
        {"one name twice", {"a.txt", "b.txt", "a.txt"}, true},
        {"control bytes made alike", {"ctl\x01.txt", "ctl\x02.txt"}, true},
        {"separators and dots made alike", {"dir/a.txt", "dir\\.\\a.txt"}, true},
        {"a plain name and one mended into it", {"dir/a.txt", "dir//a.txt"}, true},
        {"a folder and a file of its name", {"x/", "x"}, false},
        // A name that leads outside is no file, and the next is read afresh.
        {"after one that leads outside", {"../a.txt", "a.txt", "a.txt"}, true},
        {"only one that leads outside", {"../a.txt", "a.txt"}, false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ZipWriter writer;
        for (const char* name : c.names) writer.Add(name, "data");
        ClearDescriptorSeen();
        SetRepairMode(RepairMode::Quick);
        CZipArchive archive;
        archive.OpenArchive(dir.Write("in.zip", writer.Build()), 0, 1, 0);
        ASSERT_EQ(archive.EntryCount(), c.names.size());
        OutputClashCheck check;
        for (const CFileHeader& entry : *archive.SharedEntries()) check.Add(entry.fileName);
        EXPECT_EQ(check.MayClash(), c.mayNumber);
        archive.CloseArchive(true);
    }
}

}  // namespace
}  // namespace kelvaro::test
