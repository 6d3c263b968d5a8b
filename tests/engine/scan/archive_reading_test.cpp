/*
 * Builds small zip archives in memory, damages chosen bytes of them, writes them to a temporary
 * directory and checks which entries the engine reads back in the two repair modes. A test first
 * calls Build on a ZipWriter, then takes header offsets from LastLayout, patches the string at
 * those offsets and passes the written file to EntryNames or ReadEntries. The flag behind
 * DescriptorSeen lives outside the fixture, so it has to be cleared before a read whose effect on
 * it is checked. The last two tests need no archive: they set the MS-DOS date fields of a
 * CFileHeader and compare the time it computes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "engine/extraction/zip_archive.h"
#include "tests/engine/archive_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
// Tests that loop over this array expect the same outcome from both modes; where the modes differ,
// the test names each one and gives it its own expectation.
constexpr RepairMode kBothModes[] = {RepairMode::Quick, RepairMode::Advance};

class ArchiveReading : public ::testing::Test {
protected:
    // The flag is not a member of the fixture, so a descriptor met in one test would otherwise
    // still count as seen in the next.
    void SetUp() override { ClearDescriptorSeen(); }
    test::TempDir dir_;
};

// Each case spoils only what surrounds the entries, never a local header or its data. Taking 10
// bytes off the end leaves too little for an end record, which needs at least 22 bytes, while the
// central headers before it stay whole.
TEST_F(ArchiveReading, DamagedFramesAroundIntactEntriesDoNotMatter) {
    test::ZipWriter writer;
    writer.Add("a.txt", "alpha", 0).Add("dir/b.txt", std::string(5000, 'b')).Add("c.txt", "c", 0);
    const std::string intact = writer.Build();
    const std::string bare = writer.Build(false);
    const struct {
        const char* damage;
        std::string bytes;
    } cases[] = {
        {"intact", intact},
        {"no central directory", bare},
        {"garbage in front", test::RandomBytes(3000, 1) + intact},
        {"end record cut off", intact.substr(0, intact.size() - 10)},
    };
    for (const auto& c : cases) {
        for (RepairMode mode : kBothModes) {
            // Central headers name the offsets the garbage has since moved: they
            // still name the entries found, by name, sizes and CRC-32.
            const Names names = test::EntryNames(dir_.Write("x.zip", c.bytes), mode);
            EXPECT_EQ(names, (Names{"a.txt", "dir\\b.txt", "c.txt"}))
                << c.damage << " in mode " << static_cast<int>(mode);
        }
    }
}

// The name goes in with forward slashes and comes out with backslashes. Add without a method
// argument deflates, hence method 8 and a compressed size equal to that of the raw deflate stream.
TEST_F(ArchiveReading, EntryCopiesCarryLocalHeaderFieldsAndBackslashes) {
    const auto path =
        dir_.Write("a.zip", test::ZipWriter().Add("dir/sub/file.txt", "hello").Build());
    const CFileHeader entry = test::ReadEntries(path, RepairMode::Quick).at(0);
    EXPECT_EQ(entry.fileName, "dir\\sub\\file.txt");
    EXPECT_EQ(entry.crc32, test::Crc32("hello"));
    EXPECT_EQ(entry.uncompressedSize, 5u);
    EXPECT_EQ(entry.compressedSize, test::RawDeflate("hello").size());
    EXPECT_EQ(entry.localHeaderOffset, 0u);
    EXPECT_EQ(entry.method, 8);
}

TEST_F(ArchiveReading, ASignatureInsideJumpedDataIsNotAnEntryButOneInAGapIs) {
    // Built without a central directory, this is just one local header with its data, so it can be
    // embedded as a run of bytes that looks exactly like an entry.
    const std::string hidden = test::ZipWriter().Add("hidden.txt", "h", 0).Build(false);
    test::ZipWriter writer;
    // Method 0 stores the data as it is, which keeps the hidden signature readable inside
    // outer.bin. Deflated, it would no longer stand there byte for byte and the test would prove
    // nothing.
    writer.Add("outer.bin", hidden, 0).Add("last.txt", "z", 0);
    const std::string archive = writer.Build(false);
    EXPECT_EQ(test::EntryNames(dir_.Write("a.zip", archive), RepairMode::Quick),
              (Names{"outer.bin", "last.txt"}));

    // The same bytes between two entries are found by the byte-by-byte scan.
    const std::size_t second = writer.LastLayout().local[1];
    // The insertion point is the start of the second local header, so the hidden entry follows the
    // end of outer.bin's data and belongs to no entry's counted bytes.
    const std::string gap = archive.substr(0, second) + hidden + archive.substr(second);
    EXPECT_EQ(test::EntryNames(dir_.Write("b.zip", gap), RepairMode::Quick),
              (Names{"outer.bin", "hidden.txt", "last.txt"}));
}

TEST_F(ArchiveReading, QuickRepairTakesNamesFromCentralHeadersOnlyWhileTheyPairUp) {
    test::ZipWriter writer;
    writer.Add("one.txt", "1", 0).Add("two.txt", "2", 0).Add("three.txt", "3", 0);
    std::string archive = writer.Build();
    const auto layout = writer.LastLayout();
    // A local header has 30 fixed bytes before its name, so this overwrites "three" and leaves
    // ".txt". The central header still holds the right name: Quick repair takes it from there,
    // Advance repair keeps the garbled local one.
    archive.replace(layout.local[2] + 30, 5, "#?!%&");  // garbled, same length
    EXPECT_EQ(test::EntryNames(dir_.Write("a.zip", archive), RepairMode::Quick),
              (Names{"one.txt", "two.txt", "three.txt"}));
    EXPECT_EQ(test::EntryNames(dir_.Write("a.zip", archive), RepairMode::Advance),
              (Names{"one.txt", "two.txt", "#?!%&.txt"}));

    // A nameless local header takes no central header's name, and leaves the
    // pairs after it shifted just as a missing one does.
    std::string nameless = archive;
    // Offset 26 of a local header holds the name length. 600 is over the 500 bytes that are still
    // read, so the entry loses its name; the third name staying garbled shows that pairing has
    // stopped.
    test::Put16(nameless, layout.local[0] + 26, 600);
    EXPECT_EQ(test::EntryNames(dir_.Write("n.zip", nameless), RepairMode::Quick),
              (Names{"", "two.txt", "#?!%&.txt"}));

    // A central header whose local header is gone shifts every later pair.
    archive.replace(layout.local[0], 4, "XXXX");
    // two.txt reads correctly either way, since its own local header is sound. The garbled third
    // name is what shows that no central name was taken.
    EXPECT_EQ(test::EntryNames(dir_.Write("b.zip", archive), RepairMode::Quick),
              (Names{"two.txt", "#?!%&.txt"}));
}

TEST_F(ArchiveReading, AdvanceRepairReadsALocalHeaderThatOnlyItsCentralHeaderStillNames) {
    test::ZipWriter writer;
    writer.Add("one.txt", "first", 0).Add("two.txt", "second", 0).Add("three.txt", "third", 0);
    std::string archive = writer.Build();
    // Only the signature is destroyed; the fields, name and data after it stay, so the header can
    // still be read by whoever knows its offset.
    archive.replace(writer.LastLayout().local[1], 4, "XXXX");
    const auto path = dir_.Write("a.zip", archive);
    // The recovered entry comes after those found by scanning, so the order is one, three, two and
    // not the order in the file.
    EXPECT_EQ(test::EntryNames(path, RepairMode::Advance),
              (Names{"one.txt", "three.txt", "two.txt"}));
    EXPECT_EQ(test::EntryNames(path, RepairMode::Quick), (Names{"one.txt", "three.txt"}));
}

TEST_F(ArchiveReading, AnOverlongNameLeavesTheEntryNamelessAndTheScanResumesAfterItsData) {
    test::ZipWriter writer;
    writer.Add("x", "0123456789", 0).Add("next.txt", "n", 0);
    std::string archive = writer.Build(false);
    // The first local header starts at offset 0, so 26 is its name length field. The claimed 600
    // bytes reach far beyond these two tiny entries; next.txt is found only if the scan does not
    // skip ahead by that length.
    test::Put16(archive, 26, 600);
    const auto entries = test::ReadEntries(dir_.Write("a.zip", archive), RepairMode::Quick);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].fileName, "");
    // The length is reported as the header states it, even though no name was read.
    EXPECT_EQ(entries[0].fileNameLength, 600);
    EXPECT_EQ(entries[1].fileName, "next.txt");

    // Exactly 500 bytes of name are still read.
    const std::string name(500, 'n');
    // The upper limit itself is included: 500 bytes give a full name, where the 600 above give
    // none.
    EXPECT_EQ(test::EntryNames(dir_.Write("b.zip", test::ZipWriter().Add(name, "d").Build()),
                               RepairMode::Quick),
              (Names{name}));
}

TEST_F(ArchiveReading, FilesWithoutAWholeRecordGiveNoEntries) {
    for (RepairMode mode : kBothModes) {
        // Three bytes are fewer than a signature has, so this covers a file too short for even the
        // first comparison.
        EXPECT_TRUE(test::ReadEntries(dir_.Write("tiny", "PK\x03"), mode).empty());
        EXPECT_TRUE(
            test::ReadEntries(dir_.Write("noise", test::RandomBytes(100000, 3)), mode).empty());
        // A path that does not exist gives an empty list through ReadEntries, just like a file
        // without records.
        EXPECT_TRUE(test::ReadEntries(dir_ / "missing.zip", mode).empty());
        // A local header signature 10 bytes before the end: its record is cut.
        const std::string cut = std::string(100, 'x') + "PK\x03\x04" + "123456";
        EXPECT_TRUE(test::ReadEntries(dir_.Write("cut", cut), mode).empty());
    }
}

TEST_F(ArchiveReading, AHeaderCutByTheEndOfTheFileKeepsEveryEarlierEntry) {
    test::ZipWriter writer;
    writer.Add("one.txt", "first").Add("two.txt", "second", 0).Add("three.txt", "third");
    const std::string bytes = writer.Build();
    const std::uint64_t last = writer.LastLayout().local[2];
    for (RepairMode mode : kBothModes) {
        // The fixed part of a local header is 30 bytes, so 0 to 29 covers each incomplete length.
        // At 0 the file ends right after the data of two.txt; from 4 on the signature is whole but
        // its fields are not. The cut also removes the central directory, so the two names must
        // come from the local headers.
        for (std::uint64_t kept = 0; kept < 30; ++kept) {
            const std::string cut = bytes.substr(0, last + kept);
            EXPECT_EQ(test::EntryNames(dir_.Write("cut.zip", cut), mode),
                      (Names{"one.txt", "two.txt"}))
                << "cut " << kept << " bytes into the header";
        }
    }
}

// The 3,000 stored entries of 700 random bytes make over 2 MB, and the file is cut to 100,000
// bytes during the scan. An entry reported beyond that point could only come from bytes read
// before the cut.
TEST_F(ArchiveReading, AFileThatShrinksWhileItIsScannedGivesNoEntriesFromOldBytes) {
    test::ZipWriter writer;
    for (int i = 0; i < 3000; ++i) {
        // Appended, not prefixed: GCC 12 at -O3 takes "f" + std::string for an overlapping copy.
        writer.Add(std::string("f").append(std::to_string(i)),
                   test::RandomBytes(700, static_cast<std::uint32_t>(i)), 0);
    }
    const fs::path path = dir_.Write("shrinking.zip", writer.Build());
    constexpr std::uint64_t kShrunk = 100000;
    for (RepairMode mode : kBothModes) {
        SetRepairMode(mode);
        // The previous mode's pass left the file truncated, so it is written afresh under the same
        // name; path stays valid.
        dir_.Write("shrinking.zip", writer.Build());
        CZipArchive archive;
        archive.SetOpenProgressListener([&](std::uint64_t, std::uint64_t) {
            // The size check makes the first call do the cut and later calls leave the file alone.
            if (fs::file_size(path) > kShrunk) fs::resize_file(path, kShrunk);
            return 0;
        });
        // Opening may fail or succeed once the file has shrunk, and either is accepted. What
        // counts is the entries the archive holds afterwards, which the loop below checks.
        try {
            archive.OpenArchive(path, 0, 1, 0);
        } catch (const CZipException&) {
        }
        for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
            CFileHeader entry;
            archive.GetEntryInfo(i, entry);
            // Offsets count from 0, so the last byte still in the file is at kShrunk - 1.
            EXPECT_LT(entry.localHeaderOffset, kShrunk) << entry.fileName;
        }
    }
}

TEST_F(ArchiveReading, StreamedEntriesTakeTheirOwnDescriptors) {
    test::ZipWriter writer;
    // Each entry gets its own size, letter and CRC-32, so a descriptor credited to the wrong entry
    // shows up. Entries 0 and 2 are deflated, 1 and 3 stored; entry 2 alone has no descriptor
    // signature.
    for (int i = 0; i < 4; ++i) {
        test::Entry entry;
        entry.name = "s" + std::to_string(i) + ".txt";
        entry.data =
            std::string(static_cast<std::size_t>(100 * (i + 1)), static_cast<char>('a' + i));
        entry.method = i % 2 ? 0 : 8;
        entry.streamed = true;
        entry.descriptorSignature = i != 2;
        writer.Add(std::move(entry));
    }
    // Without the central directory, which would tell the sizes too.
    const std::string archive = writer.Build(false);
    for (RepairMode mode : kBothModes) {
        // SetUp clears the flag once per test, but this loop reads twice. Without clearing it
        // here, the second mode could pass the check below on what the first one saw.
        ClearDescriptorSeen();
        const auto entries = test::ReadEntries(dir_.Write("s.zip", archive), mode);
        ASSERT_EQ(entries.size(), 4u) << static_cast<int>(mode);
        for (std::size_t i = 0; i < 4; ++i) {
            // A descriptor without its signature is found where it ends: right
            // before the next header.
            const std::string data(100 * (i + 1), static_cast<char>('a' + i));
            EXPECT_FALSE(entries[i].sizesUnknown) << i;
            EXPECT_EQ(entries[i].uncompressedSize, data.size()) << i;
            EXPECT_EQ(entries[i].crc32, test::Crc32(data)) << i;
        }
        EXPECT_TRUE(DescriptorSeen());
    }
}

TEST_F(ArchiveReading, NamesAreUtf8WhenTheySayOrAreValidElseTheConfiguredCodePage) {
    // The rows follow the order of choice: flag 0x0800 declares UTF-8 and is obeyed even for bytes
    // that are not; without it, valid UTF-8 is taken as such; otherwise the code page decides. An
    // unknown page name gives the same result as none, CP437. Bytes that cannot be converted
    // become U+FFFD, as the last two rows show.
    const struct {
        std::string bytes;
        std::uint16_t flags;
        std::string codePage;
        std::string expected;
    } cases[] = {
        {"caf\xC3\xA9.txt", 0x0800, "", "caf\xC3\xA9.txt"},
        {"caf\xC3\xA9.txt", 0, "", "caf\xC3\xA9.txt"},
        {"caf\x82.txt", 0, "", "caf\xC3\xA9.txt"},  // CP437 by default
        {"caf\x82.txt", 0, "no-such-page", "caf\xC3\xA9.txt"},
        {"caf\xE9.txt", 0, "CP1252", "caf\xC3\xA9.txt"},
        {"\xE9", 0, "", "\xCE\x98"},                         // CP437's theta
        {"caf\xE9.txt", 0x0800, "", "caf\xEF\xBF\xBD.txt"},  // says UTF-8, is not
        {"a\x81z", 0, "CP1252", "a\xEF\xBF\xBDz"},           // a hole in the code page
    };
    for (const auto& c : cases) {
        test::Entry entry;
        entry.name = c.bytes;
        entry.data = "d";
        entry.extraFlags = c.flags;
        const auto path = dir_.Write("n.zip", test::ZipWriter().Add(entry).Build());
        EXPECT_EQ(test::ReadEntries(path, RepairMode::Quick, c.codePage).at(0).fileName, c.expected)
            << c.codePage;
    }
}

// Info-ZIP's Unicode Path field, made from the given name bytes.
std::string UnicodePath(const std::string& nameBytes, const std::string& utf8) {
    // The nine bytes are a 2-byte id, a 2-byte size, a version byte and a 4-byte CRC-32. The size
    // field leaves out the id and itself, so it is 5 plus the name: a 9-byte UTF-8 name gives size
    // 14 and a block of 18 bytes.
    std::string block(9, '\0');
    test::Put16(block, 0, 0x7075);
    test::Put16(block, 2, static_cast<std::uint16_t>(5 + utf8.size()));
    block[4] = '\x01';
    // The checksum is of the name in the header, not of the UTF-8 name. It ties the field to that
    // name, so a field left over from before a rename can be told apart.
    test::Put32(block, 5, test::Crc32(nameBytes));
    return block + utf8;
}

TEST_F(ArchiveReading, UnicodePathFieldsNameTheEntryWhenTheyFitTheName) {
    // The literal is split because a hex escape takes in all hex digits after it: "b" and "e"
    // would otherwise become part of \x8E.
    const std::string legacy =
        "\x8E"
        "ber.txt";  // reads as "Äber.txt" in CP437
    // The second row's field carries the CRC-32 of another name and is ignored, so the header name
    // is decoded as CP437 instead. The third row puts a 6-byte field in front; its length is
    // passed explicitly because the bytes contain zeros, which would end a plain C string early.
    const struct {
        std::string extra;
        std::string expected;
    } cases[] = {
        {UnicodePath(legacy,
                     "\xC3\x9C"
                     "ber.txt"),
         "\xC3\x9C"
         "ber.txt"},
        {UnicodePath("renamed.txt",
                     "\xC3\x9C"
                     "ber.txt"),
         "\xC3\x84"
         "ber.txt"},  // stale: CP437
        {std::string("\x0A\x00\x02\x00xy", 6) + UnicodePath(legacy,
                                                            "\xC3\x9C"
                                                            "ber.txt"),
         "\xC3\x9C"
         "ber.txt"},  // after another field
    };
    for (const auto& c : cases) {
        test::Entry entry;
        entry.name = legacy;
        entry.data = "d";
        entry.extra = c.extra;
        const auto path = dir_.Write("u.zip", test::ZipWriter().Add(entry).Build());
        for (RepairMode mode : kBothModes) {
            EXPECT_EQ(test::ReadEntries(path, mode).at(0).fileName, c.expected);
        }
    }
}

TEST_F(ArchiveReading, MoreThan65535EntriesAreAllRead) {
    test::ZipWriter writer;
    // The entry count in a classic end record has 16 bits, so 70,000 does not fit; reduced to 16
    // bits it would be 4,464. Empty stored entries keep the archive small.
    for (int i = 0; i < 70000; ++i) writer.Add(std::to_string(i), "", 0);
    const auto path = dir_.Write("many.zip", writer.Build());
    for (RepairMode mode : kBothModes) {
        const auto entries = test::ReadEntries(path, mode);
        ASSERT_EQ(entries.size(), 70000u);
        // Index 65536 is the first that a 16-bit index could not reach, and each name equals its
        // index, so a wrapped position would show as a wrong name.
        EXPECT_EQ(entries[65536].fileName, "65536");
        EXPECT_EQ(entries.back().fileName, "69999");
    }
}

TEST(EntryTime, MsDosFieldsRollOverLikeACalendar) {
    // A date packs years since 1980 from bit 9, the month from bit 5 and the day below; a time
    // packs the hour from bit 11, minutes from bit 5 and seconds in units of two. 0x4065 is thus
    // year 32, month 3, day 5. In the last row 31 stands for 62 seconds, which carries over to 2
    // Jan 1980 00:00:02. The expected values are seconds for UTC.
    const struct {
        std::uint16_t date, time;
        std::time_t expected;
    } cases[] = {
        {0, 0, 312768000},                           // day 0 of month 0 of 1980: 30 Nov 1979
        {0x4065, 0x7066, 1330956192},                // 5 Mar 2012 14:03:12
        {(32 << 9) | (2 << 5) | 29, 0, 1330473600},  // 29 Feb 2012
        {(1 << 5) | 1, (23 << 11) | (59 << 5) | 31, 315619202},  // 1 Jan 1980 23:59:62
    };
    for (const auto& c : cases) {
        CFileHeader entry;
        entry.modDate = c.date;
        entry.modTime = c.time;
        EXPECT_EQ(entry.ModificationTime(), c.expected) << c.date << " " << c.time;
    }
}

TEST(EntryTime, AgreesWithTheFullConversionAcrossDaylightSavingChanges) {
    // The value is copied into a string because setenv may invalidate the pointer that getenv
    // returned.
    const std::string saved = std::getenv("TZ") ? std::getenv("TZ") : "";
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);  // clocks change on 25 Mar and 28 Oct 2012
    // setenv changes only the environment; tzset makes the C library take up the new zone.
    tzset();
    for (const int month : {3, 10}) {
        for (const int day : {24, 25, 27, 28}) {
            const auto date = static_cast<std::uint16_t>((32 << 9) | (month << 5) | day);
            // The hour has 5 bits and the minute 6, so the loops run up to 31 and 63, beyond what
            // a clock shows. Hour 25 on 24 March, for example, must come out as 01:00 on the 25th.
            for (int hour = 0; hour < 32; ++hour) {
                // The hour the clocks skip or repeat has two fair answers.
                if (hour == 2 && (day == 25 || day == 28)) continue;
                for (int minute = 0; minute < 64; minute += 3) {
                    CFileHeader entry;
                    entry.modDate = date;
                    // 17 two-second units are the 34 seconds given to mktime below.
                    entry.modTime = static_cast<std::uint16_t>(hour << 11 | minute << 5 | 17);
                    std::tm fields{};
                    fields.tm_year = 112;
                    fields.tm_mon = month - 1;
                    fields.tm_mday = day;
                    fields.tm_hour = hour;
                    fields.tm_min = minute;
                    fields.tm_sec = 34;
                    // A negative value leaves it to mktime to decide whether summer time applies
                    // on that date. mktime also carries over hours and minutes that are out of
                    // range, so it can serve as the reference for them.
                    fields.tm_isdst = -1;
                    ASSERT_EQ(entry.ModificationTime(), std::mktime(&fields))
                        << month << "/" << day << " " << hour << ":" << minute;
                }
            }
        }
    }
    setenv("TZ", saved.c_str(), 1);
    tzset();
}

}  // namespace
}  // namespace kelvaro
