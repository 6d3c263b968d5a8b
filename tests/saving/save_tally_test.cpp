// How a save's end is told: success only when everything verified.
#include "saving/save_tally.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using Kind = ExtractionOutcome::Kind;

ExtractionOutcome Outcome(Kind kind) {
    ExtractionOutcome outcome;
    outcome.kind = kind;
    // A salvaged entry here always holds placeholders, so that a count of
    // them is told apart from a count of entries.
    if (kind == Kind::Salvaged) outcome.placeholders = 700;
    return outcome;
}

TEST(SaveTally, TellsSuccessOnlyWhenEveryEntryVerifiedAndEveryArchiveWasSaved) {
    const struct {
        std::vector<Kind> entries;
        int archivesNotSaved;
        const char* message;
    } cases[] = {
        {{}, 0, "Saving Completed Successfully"},
        {{Kind::Verified, Kind::Verified}, 0, "Saving Completed Successfully"},
        {{Kind::Verified, Kind::CrcMismatch, Kind::Stopped}, 0,
         "Saving completed: 2 of 3 files not recovered whole. See the activity log."},
        {{Kind::Salvaged}, 0,
         "Saving completed: 1 of 1 file not recovered whole, 1 salvaged with 700 placeholder "
         "bytes. See the activity log."},
        {{Kind::Salvaged, Kind::Verified, Kind::CrcMismatch, Kind::Salvaged}, 0,
         "Saving completed: 3 of 4 files not recovered whole, 2 salvaged with 1400 placeholder "
         "bytes. See the activity log."},
        {{Kind::Verified}, 1, "Saving completed: 1 archive not saved. See the activity log."},
        {{Kind::NotFound}, 2,
         "Saving completed: 1 of 1 file not recovered whole, 2 archives not saved. See the "
         "activity log."},
    };
    for (const auto& c : cases) {
        SaveTally tally;
        for (const Kind kind : c.entries) tally.CountEntry(Outcome(kind));
        for (int i = 0; i < c.archivesNotSaved; ++i) tally.CountArchiveNotSaved();
        EXPECT_EQ(tally.CompletionMessage(), c.message);
    }
}

// Bytes kept unconfirmed look right and may be wrong: they are told beside
// the placeholders, summed over the salvaged entries.
TEST(SaveTally, TellsTheUnconfirmedBytesOfSalvagedEntries) {
    SaveTally tally;
    ExtractionOutcome salvaged = Outcome(Kind::Salvaged);
    salvaged.unconfirmed = 1;
    tally.CountEntry(salvaged);
    EXPECT_EQ(tally.CompletionMessage(),
              "Saving completed: 1 of 1 file not recovered whole, 1 salvaged with 700 placeholder "
              "bytes and 1 unconfirmed byte. See the activity log.");
    salvaged.unconfirmed = 34;
    tally.CountEntry(salvaged);
    EXPECT_EQ(tally.CompletionMessage(),
              "Saving completed: 2 of 2 files not recovered whole, 2 salvaged with 1400 placeholder "
              "bytes and 35 unconfirmed bytes. See the activity log.");
}

TEST(SaveTally, TheFolderWrittenIsTheOneFolderOrTheDestinationHoldingSeveral) {
    SaveTally tally;
    EXPECT_EQ(tally.FolderWritten(), "");
    tally.CountFolder("/out/QX_Recovered_Zip  1-1-2026  9-0-0");
    tally.CountFolder("/out/QX_Recovered_Zip  1-1-2026  9-0-0");  // saved within one second
    EXPECT_EQ(tally.FolderWritten(), "/out/QX_Recovered_Zip  1-1-2026  9-0-0");
    tally.CountFolder("/out/QX_Recovered_Zip  1-1-2026  9-0-1");
    tally.CountFolder("/out/QX_Recovered_Zip  1-1-2026  9-0-2");
    EXPECT_EQ(tally.FolderWritten(), "/out");
}

}  // namespace
}  // namespace kelvaro
