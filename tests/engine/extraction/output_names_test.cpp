// The record of the files written for an archive's entries: every path keeps
// the entry it was last written for, however many paths the record grows to.
#include "engine/extraction/output_names.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvaro::test {
namespace {

std::string PathOf(std::size_t i) {
    return "folder_" + std::to_string(i % 97) + "/file_" + std::to_string(i);
}

TEST(OutputNames, EveryPathKeepsTheEntryLastWrittenToIt) {
    constexpr std::size_t kPaths = 5000;  // past several growths of a table made small
    // Made small and grown, or made for the paths expected at once.
    for (const std::size_t expected : {std::size_t{0}, kPaths}) {
        OutputNames names;
        names.Expect(expected);
        EXPECT_FALSE(names.WrittenAt("a.txt"));
        for (std::size_t i = 0; i < kPaths; ++i) names.Record(PathOf(i), i);
        // Written again for another entry: the later one holds the file.
        for (std::size_t i = 0; i < kPaths; i += 7) names.Record(PathOf(i), i + kPaths);
        for (std::size_t i = 0; i < kPaths; ++i) {
            ASSERT_EQ(names.WrittenAt(PathOf(i)), i % 7 == 0 ? i + kPaths : i) << PathOf(i);
        }
        EXPECT_FALSE(names.WrittenAt(PathOf(kPaths)));
        EXPECT_FALSE(names.WrittenAt("folder_0/file_0.txt"));
    }
    // Entry 0 is an entry like any other, not a free place.
    OutputNames first;
    first.Record("a.txt", 0);
    EXPECT_EQ(first.WrittenAt("a.txt"), 0u);
}

TEST(OutputNames, RecordingUnlessWrittenKeepsTheEarlierEntry) {
    OutputNames names;
    EXPECT_FALSE(names.RecordUnlessWritten("a.txt", 3));
    EXPECT_EQ(names.RecordUnlessWritten("a.txt", 4), 3u);
    EXPECT_EQ(names.WrittenAt("a.txt"), 3u);
}

}  // namespace
}  // namespace kelvaro::test
