/*
 * Checks how the folder for a save is named after its time, and how it is made on disk.
 * MakeDestinationFolder() starts from the name that DestinationFolderName() gives, adds a number
 * while that name is taken, and throws a FileError for other failures. A fixed time makes the
 * names predictable.
 */
#include "saving/destination_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

#include "platform/file.h"
#include "tests/support/temp_dir.h"

namespace kelvaro {
namespace {

// std::tm counts years from 1900 and months from 0, so 112 is 2012 and 2 is March.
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
    // The root already ends in a slash and must not get a second one.
    const std::pair<const char*, const char*> cases[] = {
        {"/out", "/out/QX_Recovered_Zip  5-3-2012  9-7-3"},
        {"/", "/QX_Recovered_Zip  5-3-2012  9-7-3"},
        {"/home/user/my folder", "/home/user/my folder/QX_Recovered_Zip  5-3-2012  9-7-3"},
    };
    for (const auto& [destination, folder] : cases)
        EXPECT_EQ(DestinationFolderName(destination, FifthOfMarch2012At090703()).native(), folder);
}

// No other name stands in for a folder that cannot be made: the caller gets
// the system's reason.
TEST(MakeDestinationFolder, RaisesTheSystemsReasonWhenNoFolderCanBeMade) {
    test::TempDir dir;
    dir.Write("file", "in the way");
    // A parent that does not exist gives ENOENT, and a parent that is a plain file gives ENOTDIR.
    const std::pair<const char*, int> cases[] = {{"missing", ENOENT}, {"file", ENOTDIR}};
    for (const auto& [destination, reason] : cases) {
        try {
            MakeDestinationFolder(dir / destination, FifthOfMarch2012At090703());
            ADD_FAILURE() << destination << ": a folder was made";
        } catch (const platform::FileError& error) {
            EXPECT_EQ(error.ErrorNumber(), reason) << destination;
            EXPECT_EQ(error.Path(),
                      DestinationFolderName(dir / destination, FifthOfMarch2012At090703()));
        }
    }
}

TEST(MakeDestinationFolder, NumbersTheNameUntilOneIsFree) {
    test::TempDir dir;
    const std::filesystem::path first =
        DestinationFolderName(dir.Path(), FifthOfMarch2012At090703());
    std::filesystem::create_directory(first);
    dir.Write(first.filename().string() + " (2)", "a file takes this name");
    // A folder holds the plain name and a file holds " (2)", so " (3)" is the first free one.
    EXPECT_EQ(MakeDestinationFolder(dir.Path(), FifthOfMarch2012At090703()).native(),
              first.native() + " (3)");
}

}  // namespace
}  // namespace kelvaro
