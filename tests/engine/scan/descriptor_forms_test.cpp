// Streamed entries as the writers mark them: every form of data descriptor,
// and local sizes left 0 or marked as in a Zip64 block that is not there.
#include <gtest/gtest.h>

#include "engine/extraction/zip_archive.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

// One way of marking a streamed entry. `wide` asks for a descriptor with 8-byte sizes instead of
// 4-byte ones, and `localSizes` is the value the local header carries in place of the real sizes.
struct Form {
    const char* name;
    bool signature;
    bool wide;
    std::uint32_t localSizes;
};

std::string Streamed(const Form& form) {
    test::ZipWriter writer;
    for (std::uint32_t i = 0; i < 3; ++i) {
        test::Entry entry;
        entry.name = "s" + std::to_string(i) + ".txt";
        entry.data = test::RandomBytes(400 + 100 * i, i) + std::string(500, 'z');
        // The middle entry is stored and the outer two are deflated, so each form is tried on both
        // methods and with a streamed entry before and after another.
        entry.method = i == 1 ? 0 : 8;
        entry.streamed = true;
        entry.descriptorSignature = form.signature;
        entry.wideDescriptor = form.wide;
        entry.streamedSizes = form.localSizes;
        writer.Add(std::move(entry));
    }
    // Built without a central directory, so the sizes and CRC-32 can come from nowhere but the
    // descriptors.
    return writer.Build(false);
}

TEST(DescriptorForms, EveryFormGivesEveryEntryWholeInBothModes) {
    constexpr std::uint32_t kMarked = 0xFFFFFFFF;
    const Form forms[] = {
        {"signed, 4-byte sizes", true, false, 0},
        {"signed, 8-byte sizes without Zip64 blocks", true, true, 0},
        {"unsigned, 4-byte sizes", false, false, 0},
        {"unsigned, 8-byte sizes", false, true, 0},
        {"sizes marked for a Zip64 block that is not there", true, false, kMarked},
        {"marked, 8-byte sizes", true, true, kMarked},
        {"marked, unsigned", false, false, kMarked},
    };
    test::TempDir dir;
    for (const Form& form : forms) {
        const auto path = dir.Write("s.zip", Streamed(form));
        for (const RepairMode mode : {RepairMode::Quick, RepairMode::Advance}) {
            SCOPED_TRACE(std::string(form.name) + " in mode " +
                         std::to_string(static_cast<int>(mode)));
            SetRepairMode(mode);
            // The mark is kept outside the archive object. Without this reset, a descriptor seen
            // for an earlier form or mode would still count for this one.
            ClearDescriptorSeen();
            CZipArchive archive;
            archive.OpenArchive(path, 0, 1, 0);
            // Stops the whole test on a wrong count, since the loop below extracts by the fixed
            // indexes 0 to 2.
            ASSERT_EQ(archive.EntryCount(), 3u);
            const test::TempDir out;
            for (std::size_t i = 0; i < 3; ++i) {
                // An exception is turned into a failure here, so the remaining entries and forms
                // are still tried.
                try {
                    archive.ExtractEntry(i, out.Path(), 65535);
                } catch (const CZipException&) {
                    ADD_FAILURE() << "its descriptor was read in another form than written";
                }
                EXPECT_EQ(DescribeOutcome(archive.LastOutcome()), "verified") << i;
            }
        }
    }
}

}  // namespace
}  // namespace kelvaro
