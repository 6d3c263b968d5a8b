// Archives split into parts, read as the one archive they were cut from:
// whole, with a part missing or cut short, and from the last part alone.
#include "engine/storage/split_set.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/storage/joined_file.h"
#include "tests/engine/archive_test_support.h"
#include "tests/support/split_sets.h"
#include "tests/support/temp_dir.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using Kind = ExtractionOutcome::Kind;
using test::SetMaker;

// Only entries that could not be recovered bring a detail; for those in the table it stays empty.
struct Result {
    Kind kind = Kind::NotCreated;
    std::string detail;
};

// What a save of the archive chosen makes of each entry, by name: its outcome,
// and whether the file written is the entry's content.
std::map<std::string, Result> Repair(const fs::path& chosen, const fs::path& out, bool salvage,
                                     RepairMode mode = RepairMode::Quick) {
    // The mode and the descriptor mark are shared by the whole program, so both are set before the
    // archive is opened and nothing is left over from an earlier call.
    SetRepairMode(mode);
    ClearDescriptorSeen();
    CZipArchive archive;
    archive.SetSalvage(salvage);
    archive.OpenArchive(chosen, 0, 1, 0);
    std::map<std::string, Result> results;
    for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
        CFileHeader entry;
        archive.GetEntryInfo(i, entry);
        archive.ExtractEntry(i, out, 65536);
        Result& result = results[entry.fileName];
        result.kind = archive.LastOutcome().kind;
        if (result.kind == Kind::Verified) {
            // A verdict of Verified is not taken on trust: the file written is compared with the
            // content the set was made from.
            for (const auto& [name, content] : test::SetContents()) {
                if (name == entry.fileName) {
                    EXPECT_EQ(test::ReadFile(out / name), content);
                }
            }
        }
    }
    // These entries are not in the table and were never extracted. Should a name occur in both,
    // the outcome given here replaces the earlier one.
    for (const auto& lost : archive.UnrecoveredEntries()) {
        results[lost.entry.fileName] = {lost.outcome.kind, lost.outcome.detail};
    }
    archive.CloseArchive(true);
    return results;
}

// Turns each part into one string, in the order of the set, so that order, names and gaps are
// compared at once.
std::vector<std::string> PartNames(const SplitSet& set) {
    std::vector<std::string> names;
    for (const SetPart& part : set.parts) {
        names.push_back(part.path.filename().string() + (part.present ? "" : " missing"));
    }
    return names;
}

TEST(SplitSetDiscovery, FindsThePartsBesideTheChosenOneAndTheGapsBetweenThem) {
    struct Case {
        std::vector<std::string> files;
        std::string chosen;
        SplitSet::Kind kind;
        std::vector<std::string> parts;
    };
    // In a spanned set the .zip is the last part, so it is listed as missing when only numbered
    // parts exist. Volumes have no such closing name, so the list ends at the highest number
    // present, and b.zip beside them does not belong to the set.
    const std::vector<Case> cases = {
        {{"a.zip"}, "a.zip", SplitSet::Kind::Single, {"a.zip"}},
        {{"a.zip", "a.z01", "a.z03"},
         "a.zip",
         SplitSet::Kind::Spanned,
         {"a.z01", "a.z02 missing", "a.z03", "a.zip"}},
        {{"a.z01", "a.z02"}, "a.z02", SplitSet::Kind::Spanned, {"a.z01", "a.z02", "a.zip missing"}},
        {{"b.zip.001", "b.zip.003", "b.zip"},
         "b.zip.003",
         SplitSet::Kind::Volumes,
         {"b.zip.001", "b.zip.002 missing", "b.zip.003"}},
        {{"c.001", "c.002"}, "c.001", SplitSet::Kind::Volumes, {"c.001", "c.002"}},
        // A lone numbered file is just a file.
        {{"d.001"}, "d.001", SplitSet::Kind::Single, {"d.001"}},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        // The files are empty, so these sets are found by their names alone.
        for (const std::string& name : c.files) dir.Write(name, "");
        const SplitSet set = FindSplitSet(dir / c.chosen);
        EXPECT_EQ(set.kind, c.kind) << c.chosen;
        EXPECT_EQ(PartNames(set), c.parts) << c.chosen;
    }
}

TEST(SplitSetDiscovery, ASetIsNamedByOnePartWhicheverIsChosen) {
    test::TempDir dir;
    for (const char* name : {"a.z01", "a.z02", "a.zip", "b.zip.001", "b.zip.002", "c.zip"}) {
        dir.Write(name, "");
    }
    // A spanned set goes by its .zip and volumes by their first part, so each part of a set leads
    // to the same name.
    for (const char* chosen : {"a.z01", "a.z02", "a.zip"})
        EXPECT_EQ(SetName(dir / chosen), dir / "a.zip");
    EXPECT_EQ(SetName(dir / "b.zip.002"), dir / "b.zip.001");
    EXPECT_EQ(SetName(dir / "c.zip"), dir / "c.zip");
    // With the .zip gone, the first numbered part names the set instead.
    fs::remove(dir / "a.zip");
    EXPECT_EQ(SetName(dir / "a.z02"), dir / "a.z01");
}

TEST(SplitSetDiscovery, TheLastPartAloneCountsThePartsBeforeItFromItsEndRecord) {
    test::TempDir dir;
    const auto parts = test::MakeSplitSet(dir.Path(), SetMaker::ZipSplit);
    ASSERT_EQ(parts.size(), 3u);
    // With both neighbours removed, no file name shows that there were other parts. The two
    // missing ones can be known only from what the last part holds.
    fs::remove(parts[0]);
    fs::remove(parts[1]);
    EXPECT_EQ(PartNames(FindSplitSet(parts[2])),
              (std::vector<std::string>{"set.z01 missing", "set.z02 missing", "set.zip"}));
}

TEST(JoinedFile, ReadsThePartsInOrderWithAGapOfZerosWhereOneIsMissingOrShort) {
    test::TempDir dir;
    // A full part is 10 bytes here. x.002 is left out, x.003 lacks 3 bytes and x.004 lacks 7.
    dir.Write("x.001", "0123456789");
    dir.Write("x.003", "abcdefg");
    dir.Write("x.004", "ABC");
    dir.Write("x.005", "end");
    const JoinedFile file = JoinedFile::OpenForReading(dir / "x.003");
    // Four parts count as 10 bytes each, present or not, and the last keeps its own 3, which makes
    // 43. Later parts thus stay at the offsets they had in the uncut file.
    ASSERT_EQ(file.Length(), 43u);
    std::string bytes(43, '-');
    EXPECT_EQ(file.ReadAt(0, bytes.data(), bytes.size()), 43u);
    EXPECT_EQ(bytes, std::string("0123456789") + std::string(10, '\0') + "abcdefg" +
                         std::string(3, '\0') + "ABC" + std::string(7, '\0') + "end");
    EXPECT_EQ(file.Gaps(), (std::vector<ByteRange>{{10, 20}, {27, 30}, {33, 40}}));
    // Position 5 has 5 bytes before the gap at 10, while position 12 lies inside that gap and has
    // none.
    EXPECT_EQ(file.PresentFrom(5), 5u);
    EXPECT_EQ(file.PresentFrom(12), 0u);
    // Parts count from 0 and a missing one keeps its number, so position 21 is the second byte of
    // x.003.
    EXPECT_EQ(file.Locate(21).part, 2u);
    EXPECT_EQ(file.Locate(21).offset, 1u);
    // After the last gap the answer is the largest number there is, not the 3 bytes left in the
    // file.
    EXPECT_EQ(file.PresentFrom(40), std::numeric_limits<std::uint64_t>::max());
}

TEST(SplitSetRepair, AWholeSetIsReadAsOneArchiveFromWhicheverPartIsChosen) {
    for (const SetMaker maker : {SetMaker::ZipSplit, SetMaker::SevenZipVolumes}) {
        test::TempDir dir;
        const auto parts = test::MakeSplitSet(dir / "set", maker);
        ASSERT_EQ(parts.size(), 3u);
        // Opening from the first and from the last part has to lead to the same joined archive.
        for (const fs::path& chosen : {parts.front(), parts.back()}) {
            for (const RepairMode mode : {RepairMode::Quick, RepairMode::Advance}) {
                const auto results = Repair(chosen, dir / "out", false, mode);
                ASSERT_EQ(results.size(), 3u) << chosen;
                for (const auto& [name, result] : results) {
                    EXPECT_EQ(result.kind, Kind::Verified) << chosen << " " << name;
                }
                // The output goes before the next round, so a file left by an earlier one cannot
                // pass for a new result.
                fs::remove_all(dir / "out");
            }
        }
    }
}

// The parts as the tools cut them. Info-ZIP: noise.bin runs from the first
// part into the second, ledger.txt (deflated) from the second into the third,
// small.bin lies in the third. 7-Zip puts ledger.txt first, wholly in the
// first volume, then noise.bin across the second, then small.bin.
TEST(SplitSetRepair, APartMissingOrCutShortCostsOnlyTheEntriesThatTouchIt) {
    enum class Surgery { RemoveSecond, CutFirst, CutSecond, KeepOnlyLast };
    struct Case {
        SetMaker maker;
        Surgery surgery;
        // The same cut of the second part appears with and without salvage, and only ledger.txt
        // changes, from CutShort to Salvaged.
        bool salvage;
        std::map<std::string, Kind> kinds;
        // Compared for ledger.txt alone. It is empty when the entry was in the table, even if its
        // data was cut short.
        std::string ledgerDetail;
    };
    // An entry whose header is readable but whose data meets the damage is CutShort; one whose
    // header is lost is NotFound, known only from its central record. With the first 7-Zip volume
    // cut at 40000, for example, the cut falls inside the data of ledger.txt and takes the header
    // of noise.bin with it.
    const std::vector<Case> cases = {
        {SetMaker::ZipSplit,
         Surgery::RemoveSecond,
         false,
         {{"noise.bin", Kind::CutShort},
          {"ledger.txt", Kind::NotFound},
          {"small.bin", Kind::Verified}},
         "it starts on set.z02, which is missing"},
        {SetMaker::ZipSplit,
         Surgery::CutFirst,
         false,
         {{"noise.bin", Kind::CutShort},
          {"ledger.txt", Kind::Verified},
          {"small.bin", Kind::Verified}},
         ""},
        {SetMaker::ZipSplit,
         Surgery::CutSecond,
         false,
         {{"noise.bin", Kind::Verified},
          {"ledger.txt", Kind::CutShort},
          {"small.bin", Kind::Verified}},
         ""},
        {SetMaker::ZipSplit,
         Surgery::CutSecond,
         true,
         {{"noise.bin", Kind::Verified},
          {"ledger.txt", Kind::Salvaged},
          {"small.bin", Kind::Verified}},
         ""},
        {SetMaker::ZipSplit,
         Surgery::KeepOnlyLast,
         false,
         {{"noise.bin", Kind::NotFound},
          {"ledger.txt", Kind::NotFound},
          {"small.bin", Kind::Verified}},
         "it starts on set.z02, which is missing"},
        {SetMaker::SevenZipVolumes,
         Surgery::RemoveSecond,
         false,
         {{"ledger.txt", Kind::Verified},
          {"noise.bin", Kind::CutShort},
          {"small.bin", Kind::Verified}},
         ""},
        {SetMaker::SevenZipVolumes,
         Surgery::CutFirst,
         false,
         {{"ledger.txt", Kind::CutShort},
          {"noise.bin", Kind::NotFound},
          {"small.bin", Kind::Verified}},
         ""},
    };
    for (const Case& c : cases) {
        // Each case damages its parts for good, so it gets a new set in a new directory.
        test::TempDir dir;
        const auto parts = test::MakeSplitSet(dir / "set", c.maker);
        ASSERT_EQ(parts.size(), 3u);
        switch (c.surgery) {
            case Surgery::RemoveSecond:
                fs::remove(parts[1]);
                break;
            case Surgery::CutFirst:
                fs::resize_file(parts[0], 40000);
                break;
            case Surgery::CutSecond:
                fs::resize_file(parts[1], 50000);
                break;
            case Surgery::KeepOnlyLast:
                fs::remove(parts[0]);
                fs::remove(parts[1]);
                break;
        }
        // The last part is the one that no surgery removes or shortens, so it can be chosen in
        // every case.
        const auto results = Repair(parts.back(), dir / "out", c.salvage);
        std::map<std::string, Kind> kinds;
        for (const auto& [name, result] : results) kinds[name] = result.kind;
        // Comparing whole maps also catches an entry that is absent or one too many.
        EXPECT_EQ(kinds, c.kinds) << static_cast<int>(c.surgery) << " " << c.salvage;
        EXPECT_EQ(results.at("ledger.txt").detail, c.ledgerDetail);
    }
}

}  // namespace
}  // namespace kelvaro
