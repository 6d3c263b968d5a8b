#include "saving/destination_folder.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace kelvaro {
namespace {

std::tm FifthOfMarch2012At090703() {
    std::tm fields{};
    fields.tm_year = 112;
    fields.tm_mon = 2;
    fields.tm_mday = 5;
    fields.tm_hour = 9;
    fields.tm_min = 7;
    fields.tm_sec = 3;
    return fields;
}

TEST(DestinationFolderName, AppendsTheFolderAndTheTimeWithoutLeadingZeros) {
    const std::pair<const char*, const char*> cases[] = {
        {"/out", "/out/QX_Recovered_Zip  5-3-2012  9-7-3"},
        {"/", "/QX_Recovered_Zip  5-3-2012  9-7-3"},
        {"/home/user/my folder", "/home/user/my folder/QX_Recovered_Zip  5-3-2012  9-7-3"},
    };
    for (const auto& [destination, folder] : cases)
        EXPECT_EQ(DestinationFolderName(destination, FifthOfMarch2012At090703()).native(), folder);
}

TEST(MakeDestinationFolder, GivesTheFirstNameUncreatedWhenNoFolderCanBeMade) {
    test::TempDir dir;
    dir.Write("file", "in the way");
    for (const char* destination : {"missing", "file"}) {
        const auto folder = MakeDestinationFolder(dir / destination, FifthOfMarch2012At090703());
        EXPECT_EQ(folder, DestinationFolderName(dir / destination, FifthOfMarch2012At090703()));
        EXPECT_FALSE(std::filesystem::exists(folder));
    }
}

}  // namespace
}  // namespace kelvaro
