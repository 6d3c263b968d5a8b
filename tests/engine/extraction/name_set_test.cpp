// The set of names a repaired archive keeps: every name added is found
// again however far the table grew, and no name that differs from them by
// a byte, a prefix or an empty string is.
#include "engine/extraction/name_set.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace kelvaro {
namespace {

TEST(NameSet, FindsWhatWasAddedAcrossGrowthAndNothingElse) {
    std::deque<std::string> names;
    NameSet set;
    EXPECT_FALSE(set.Contains("a"));
    for (int i = 0; i < 5000; ++i) {
        names.push_back("folder/entry " + std::to_string(i) + ".txt");
        set.Insert(names.back());
        ASSERT_TRUE(set.Contains(names.back())) << i;
    }
    for (const std::string& name : names) {
        EXPECT_TRUE(set.Contains(name)) << name;
        EXPECT_FALSE(set.Contains(name + "x")) << name;
        EXPECT_FALSE(set.Contains(name.substr(0, name.size() - 1))) << name;
    }
    EXPECT_FALSE(set.Contains(""));
    EXPECT_FALSE(set.Contains("folder/entry 5000.txt"));
}

}  // namespace
}  // namespace kelvaro
