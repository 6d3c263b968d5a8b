// Archives damaged on their way to the user: a download resumed at the wrong
// offset, a download that stopped in a file made at its full size, and
// transfers in text mode that changed every line end. The entries come out
// as they were before the damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/extraction/zip_archive.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transfer_archive.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

using LineEnds = TransferFindings::LineEnds;

std::string TextOf(std::size_t lines, std::uint32_t seed, const char* lineEnd) {
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) {
        text += "line " + std::to_string((i + 1) * (seed + 7919u) % 104729u) + " of part " +
                std::to_string(seed) + lineEnd;
    }
    return text;
}

struct Archive {
    std::string bytes;
    test::Layout layout;
    std::vector<std::string> contents;  // of each entry, in order
};

// Thirty entries: text with LF and with CR LF line ends, and binary data,
// deflated and stored, of several sizes.
const Archive& ThirtyEntries() {
    static const Archive archive = [] {
        test::ZipWriter writer;
        Archive made;
        for (std::uint32_t i = 0; i < 30; ++i) {
            const std::uint16_t method = i % 3 == 2 ? 0 : 8;
            const std::size_t size = 600 + i * 350;
            std::string data;
            switch (i % 5) {
                case 0:
                case 1:
                    data = TextOf(size / 25, i, "\n");
                    break;
                case 2:
                    data = TextOf(size / 25, i, "\r\n");
                    break;
                default:
                    data = test::RandomBytes(size, i);
                    break;
            }
            made.contents.push_back(data);
            writer.Add("entry" + std::to_string(i) + ".dat", data, method);
        }
        made.bytes = writer.Build();
        made.layout = writer.LastLayout();
        return made;
    }();
    return archive;
}

std::string Replaced(const std::string& bytes, const std::string& from, const std::string& to) {
    std::string result;
    std::size_t start = 0;
    for (std::size_t at; (at = bytes.find(from, start)) != std::string::npos;
         start = at + from.size()) {
        result.append(bytes, start, at - start).append(to);
    }
    return result.append(bytes, start);
}

// The conversion of tools that leave a CR LF pair as it is.
std::string UnixToDos(const std::string& bytes) {
    std::string result;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) result += '\r';
        result += bytes[i];
    }
    return result;
}

struct Repair {
    std::size_t whole = 0;     // verified, with the entry's own bytes
    std::size_t restored = 0;  // of them, with the detail of the line-end correction
    TransferFindings transfer;
};

Repair RepairOf(const std::string& bytes, RepairMode mode,
               const std::vector<std::string>& contents = ThirtyEntries().contents) {
    SetRepairMode(mode);
    ClearDescriptorSeen();
    test::TempDir dir;
    CZipArchive archive;
    archive.OpenArchive(dir.Write("in.zip", bytes), 0, 1, 0);
    Repair repair;
    repair.transfer = archive.Structure().transfer;
    for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
        try {
            archive.ExtractEntry(i, dir / "out", 65535);
        } catch (const CZipException&) {
            continue;
        }
        const ExtractionOutcome& outcome = archive.LastOutcome();
        CFileHeader entry;
        archive.GetEntryInfo(i, entry);
        // An entry read at a place the damage made is no entry of the archive.
        const std::string prefix = "entry";
        if (!outcome.IsVerified() || entry.fileName.rfind(prefix, 0) != 0) continue;
        const std::size_t number = std::stoul(entry.fileName.substr(prefix.size()));
        if (number >= contents.size() || test::ReadFile(outcome.outputPath) != contents[number])
            continue;
        ++repair.whole;
        if (outcome.detail == "line ends restored") ++repair.restored;
    }
    archive.CloseArchive(true);
    return repair;
}

struct DamageCase {
    const char* name;
    std::function<std::string(const Archive&)> damage;
    std::size_t fewestWhole;
    std::function<void(const Repair&, const Archive&)> check;
};

// A resumed download: the bytes [from, to) come again right after to.
std::string Resumed(const Archive& archive, std::uint64_t from, std::uint64_t to) {
    const std::string& bytes = archive.bytes;
    return bytes.substr(0, to) + bytes.substr(from, to - from) + bytes.substr(to);
}

const std::vector<DamageCase>& DamageCases() {
    static const std::vector<DamageCase> cases = {
        {"resumed across entries",
         [](const Archive& a) {
             return Resumed(a, a.layout.local[10] + 100, a.layout.data[12] + 50);
         },
         30,
         [](const Repair& repair, const Archive& a) {
             const std::uint64_t to = a.layout.data[12] + 50;
             ASSERT_TRUE(repair.transfer.repeatedStretch);
             // Any place inside the repeat where its bytes equal those after
             // it leaves out the same bytes.
             const std::uint64_t length = to - a.layout.local[10] - 100;
             EXPECT_EQ(
                 repair.transfer.repeatedStretch->end - repair.transfer.repeatedStretch->begin,
                 length);
         }},
        {"resumed inside one entry's data",
         [](const Archive& a) {
             return Resumed(a, a.layout.data[20] + 10, a.layout.data[20] + 300);
         },
         30,
         [](const Repair& repair, const Archive&) {
             EXPECT_TRUE(repair.transfer.repeatedStretch);
         }},
        {"stopped in a file of full size",
         [](const Archive& a) {
             const std::size_t stop = a.layout.data[20] + 40;
             return a.bytes.substr(0, stop) + std::string(a.bytes.size() - stop, '\0');
         },
         20,
         [](const Repair& repair, const Archive& a) {
             // The zeros that the stopped entry's own size claims stay its data.
             ASSERT_TRUE(repair.transfer.zeroTail);
             EXPECT_EQ(repair.transfer.zeroTail->begin, a.layout.local[21]);
             EXPECT_EQ(repair.transfer.zeroTail->end, a.bytes.size());
         }},
        {"every LF became CR LF", [](const Archive& a) { return Replaced(a.bytes, "\n", "\r\n"); },
         28,
         [](const Repair& repair, const Archive&) {
             EXPECT_EQ(repair.transfer.lineEnds, LineEnds::ReturnsAdded);
             EXPECT_GT(repair.restored, 0u);
         }},
        {"every LF not after a CR became CR LF",
         [](const Archive& a) { return UnixToDos(a.bytes); }, 28,
         [](const Repair& repair, const Archive&) {
             EXPECT_EQ(repair.transfer.lineEnds, LineEnds::ReturnsAdded);
         }},
        {"every CR LF became LF", [](const Archive& a) { return Replaced(a.bytes, "\r\n", "\n"); },
         25,
         [](const Repair& repair, const Archive&) {
             EXPECT_EQ(repair.transfer.lineEnds, LineEnds::ReturnsLost);
             EXPECT_GT(repair.restored, 0u);
         }},
    };
    return cases;
}

class TransferDamageTest : public ::testing::TestWithParam<RepairMode> {};

TEST_P(TransferDamageTest, IntactArchiveIsReadAsItStands) {
    const Repair repair = RepairOf(ThirtyEntries().bytes, GetParam());
    EXPECT_EQ(repair.whole, 30u);
    EXPECT_EQ(repair.restored, 0u);
    EXPECT_FALSE(repair.transfer.repeatedStretch);
    EXPECT_FALSE(repair.transfer.zeroTail);
    EXPECT_EQ(repair.transfer.lineEnds, LineEnds::Untouched);
}

TEST_P(TransferDamageTest, EntriesComeOutAsBeforeTheDamage) {
    const Archive& archive = ThirtyEntries();
    for (const DamageCase& damage : DamageCases()) {
        SCOPED_TRACE(damage.name);
        const Repair repair = RepairOf(damage.damage(archive), GetParam());
        EXPECT_GE(repair.whole, damage.fewestWhole);
        damage.check(repair, archive);
    }
}

// Larger entries, a few of whose compressed data held two or three CR LF
// pairs, the scan missing the header after each entry that lost some.
TEST_P(TransferDamageTest, LargerEntriesComeBackFromLostReturns) {
    const test::TransferArchive& archive = test::ThirtyMixedEntries();
    const Repair repair =
        RepairOf(Replaced(archive.bytes, "\r\n", "\n"), GetParam(), archive.contents);
    EXPECT_GE(repair.whole, 25u);
    EXPECT_EQ(repair.transfer.lineEnds, LineEnds::ReturnsLost);
}

// A stored file of zeros in an archive cut inside it ends the same way as a
// download that stopped, but every zero is the entry's own data: all of it
// is written.
TEST_P(TransferDamageTest, ZerosAnEntryClaimsAreNeverTakenForATail) {
    SetRepairMode(GetParam());
    ClearDescriptorSeen();
    test::ZipWriter writer;
    writer.Add("zeros.bin", std::string(100000, '\0'), 0);
    const std::string whole = writer.Build();
    const std::uint64_t cut = writer.LastLayout().data[0] + 70000;
    test::TempDir dir;
    CZipArchive archive;
    archive.OpenArchive(dir.Write("in.zip", whole.substr(0, cut)), 0, 1, 0);
    EXPECT_FALSE(archive.Structure().transfer.zeroTail);
    ASSERT_EQ(archive.EntryCount(), 1u);
    archive.ExtractEntry(0, dir / "out", 65535);
    EXPECT_EQ(archive.LastOutcome().kind, ExtractionOutcome::Kind::CutShort);
    EXPECT_EQ(archive.LastOutcome().bytesWritten, 70000u);
}

// An entry that lost CRs is shorter than its size, and a scan that skips its
// data by that size misses the header after it. The first entry's search
// cannot succeed (a byte of it is damaged besides): its CRs still go back,
// after its data, and the entry it hid is found and restored in turn.
TEST_P(TransferDamageTest, AnEntryLeftDamagedHidesNoOther) {
    SetRepairMode(GetParam());
    ClearDescriptorSeen();
    std::string noise = test::RandomBytes(20000, 3);
    noise.replace(5000, 2, "\r\n");
    const std::vector<std::string> contents = {noise, TextOf(200, 1, "\r\n"), TextOf(300, 2, "\n")};
    test::ZipWriter writer;
    writer.Add("noise.bin", contents[0], 0);
    writer.Add("windows.txt", contents[1], 0);
    writer.Add("unix.txt", contents[2], 8);
    std::string bytes = writer.Build();
    char& damaged = bytes[writer.LastLayout().data[0] + 10000];
    damaged = static_cast<char>(damaged == 'A' ? 'B' : 'A');
    test::TempDir dir;
    CZipArchive archive;
    archive.OpenArchive(dir.Write("in.zip", Replaced(bytes, "\r\n", "\n")), 0, 1, 0);
    ASSERT_EQ(archive.EntryCount(), 3u);
    EXPECT_EQ(archive.Structure().transfer.lineEnds, LineEnds::ReturnsLost);
    for (std::size_t i = 0; i < 3; ++i) {
        archive.ExtractEntry(i, dir / "out", 65535);
        const ExtractionOutcome& outcome = archive.LastOutcome();
        SCOPED_TRACE(outcome.outputPath.filename().string());
        if (outcome.outputPath.filename() == "noise.bin") {
            EXPECT_EQ(outcome.kind, ExtractionOutcome::Kind::CrcMismatch);
            continue;
        }
        EXPECT_TRUE(outcome.IsVerified());
        EXPECT_TRUE(test::ReadFile(outcome.outputPath) ==
                    contents[outcome.outputPath.filename() == "windows.txt" ? 1 : 2]);
    }
    archive.CloseArchive(true);
}

// A local header signature inside an entry's data (an archive stored in the
// archive) is no end of it: the entry, whole where it stands, is left as it
// is, while the entries before it are restored.
TEST_P(TransferDamageTest, AnEntryHoldingASignatureIsLeftWhole) {
    SetRepairMode(GetParam());
    ClearDescriptorSeen();
    const std::vector<std::string> contents = {
        TextOf(200, 6, "\r\n"), TextOf(150, 7, "\n"),
        TextOf(100, 5, "\n") + "PK\x03\x04" + "0123456789"};
    const std::vector<std::string> names = {"windows.txt", "unix.txt", "inner.txt"};
    test::ZipWriter writer;
    for (std::size_t i = 0; i < 3; ++i) writer.Add(names[i], contents[i], 0);
    test::TempDir dir;
    CZipArchive archive;
    archive.OpenArchive(dir.Write("in.zip", Replaced(writer.Build(), "\r\n", "\n")), 0, 1, 0);
    std::vector<std::string> verified;
    for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
        archive.ExtractEntry(i, dir / "out", 65535);
        const ExtractionOutcome& outcome = archive.LastOutcome();
        const std::string name = outcome.outputPath.filename().string();
        if (!outcome.IsVerified()) continue;
        const auto number =
            static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
        EXPECT_TRUE(test::ReadFile(outcome.outputPath) == contents[number]);
        verified.push_back(name);
    }
    EXPECT_EQ(verified, names);
    archive.CloseArchive(true);
}

// The data of an entry with a data descriptor ends where its descriptor
// starts, in whichever form the descriptor was written.
TEST_P(TransferDamageTest, EntriesWithDataDescriptorsAreRestoredToo) {
    SetRepairMode(GetParam());
    ClearDescriptorSeen();
    std::string noise = test::RandomBytes(20000, 5);
    std::replace(noise.begin(), noise.end(), '\r', 'x');
    noise.replace(7000, 2, "\r\n");
    const std::vector<std::string> contents = {noise, TextOf(200, 3, "\r\n"),
                                               TextOf(100, 4, "\n")};
    test::ZipWriter writer;
    test::Entry signedDescriptor;
    signedDescriptor.name = "noise.bin";
    signedDescriptor.data = contents[0];
    signedDescriptor.streamed = true;
    test::Entry bareDescriptor = signedDescriptor;
    bareDescriptor.name = "windows.txt";
    bareDescriptor.data = contents[1];
    bareDescriptor.method = 0;
    bareDescriptor.descriptorSignature = false;
    writer.Add(signedDescriptor).Add(bareDescriptor).Add("unix.txt", contents[2], 0);
    test::TempDir dir;
    CZipArchive archive;
    archive.OpenArchive(dir.Write("in.zip", Replaced(writer.Build(), "\r\n", "\n")), 0, 1, 0);
    ASSERT_EQ(archive.EntryCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        archive.ExtractEntry(i, dir / "out", 65535);
        const ExtractionOutcome& outcome = archive.LastOutcome();
        const std::string name = outcome.outputPath.filename().string();
        SCOPED_TRACE(name);
        EXPECT_TRUE(outcome.IsVerified());
        EXPECT_EQ(outcome.detail, name == "unix.txt" ? "" : "line ends restored");
        const std::size_t number = name == "noise.bin" ? 0 : name == "windows.txt" ? 1 : 2;
        EXPECT_TRUE(test::ReadFile(outcome.outputPath) == contents[number]);
    }
    archive.CloseArchive(true);
}

INSTANTIATE_TEST_SUITE_P(BothModes, TransferDamageTest,
                         ::testing::Values(RepairMode::Quick, RepairMode::Advance));

}  // namespace
}  // namespace kelvaro
