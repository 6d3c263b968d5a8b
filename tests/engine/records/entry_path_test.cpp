#include "engine/records/entry_path.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvaro {
namespace {

// A name taken as its own output text is hashed and compared as it stands, so
// every name the mapping would change must be refused, and a plain name taken.
TEST(EntryPath, TakesAStoredNameAsItsOwnOutputTextOnlyWhenTheMappingKeepsIt) {
    const struct {
        std::string stored;
        bool own;
    } cases[] = {
        {"a.txt", true},           {"dir/sub/a.txt", true},   {"dir/", true},
        {".hidden/..a/b...", true}, {"é/ü.txt", true},         {"", true},
        {"/a.txt", false},         {"C:a.txt", false},        {"c:/a.txt", false},
        {"a//b.txt", false},       {"./a.txt", false},        {"a/./b.txt", false},
        {"a/../b.txt", false},     {"..", false},             {"a/.", false},
        {"dir//", false},          {"a\\b.txt", false},       {std::string("a\x01.txt"), false},
        {"a\x7f.txt", false},      {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        std::string backslashed = c.stored;
        UseBackslashes(backslashed);
        const EntryOutputText mapped = RelativeOutputText(backslashed);
        EXPECT_EQ(IsOwnOutputText(c.stored), c.own);
        EXPECT_EQ(!mapped.leavesFolder && mapped.relative == c.stored, c.own)
            << "the table itself: the mapping gives " << mapped.relative;
    }
}

}  // namespace
}  // namespace kelvaro
