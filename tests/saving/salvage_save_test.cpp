// Saves of an archive whose deflated entry has a hole of zeros, through the
// repair run's dialogs, with Salvage switched on and off in MORVE.conf.
#include <QMetaObject>

#include <cinttypes>
#include <cstdio>

#include "saving/preview_dialog.h"
#include "saving/view_log_dialog.h"
#include "tests/saving/support/repair_run_fixture.h"
#include "tests/support/salvage_fixture.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;

constexpr int kSaveAll = 1016, kCompletionMessage = 1024, kCompletionOk = 1026;

class SalvageSaveTest : public RepairRunFixture {
  protected:
    // MORVE.conf as the installation has it, with Salvage=1 added when on.
    void SwitchSalvage(bool on) {
        installation_.Dir().Write("config/MORVE.conf",
                                  "[General]\nFilePath=" + installation_.InstallFolder().native() +
                                      (on ? "\nSalvage=1\n" : "\n"));
    }

    // One deflated text entry, with 2000 bytes of zeros at 70% of its data.
    fs::path DamagedArchive() {
        return files_.Write("holed.zip", ArchiveWithHole("text.txt", original_, 2000));
    }

    // Saves every entry of the archive from the preview and returns the text
    // written for it; completion_ receives what the completion dialog says.
    std::string SaveAll(const fs::path& archive) {
        const fs::path out = Destination("out");
        StartRun({archive});
        prompts_.ExpectFolder(QString::fromStdString(out.native()));
        driver_.OnShown<CViewLog>([this](CViewLog& completion) {
            completion_ = ControlText(completion, kCompletionMessage);
            QMetaObject::invokeMethod(
                &completion, [&completion] { Button(completion, kCompletionOk)->click(); },
                Qt::QueuedConnection);
        });
        driver_.Then("analysed", PreviewIdle, [] { Button(*CurrentPreview(), kSaveAll)->click(); });
        driver_.RunRepair();
        for (const auto& file : fs::recursive_directory_iterator(out)) {
            if (file.path().filename() == "text.txt") return ReadFile(file.path());
        }
        ADD_FAILURE() << "text.txt was not saved";
        return {};
    }

    const std::string original_ = WordLines(600000, 5);
    QString completion_;
};

TEST_F(SalvageSaveTest,
       WithSalvageOnTheEntryIsSavedWholeWithPlaceholdersLoggedAndToldAtCompletion) {
    SwitchSalvage(true);
    const std::string saved = SaveAll(DamagedArchive());

    ASSERT_EQ(saved.size(), original_.size());
    // The log tells the bytes kept unconfirmed: what the damaged stream still
    // decoded just before the hole, in the damaged range that the hole's
    // placeholders end. Those alone may differ from the original.
    const std::string log = Log();
    std::uint64_t placeholders = 0, unconfirmed = 0;
    const std::size_t told = log.find("text.txt (salvaged): ");
    ASSERT_NE(told, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + told, "text.txt (salvaged): %" SCNu64
                                              " placeholder bytes, %" SCNu64 " unconfirmed bytes",
                          &placeholders, &unconfirmed),
              2)
        << log;
    const std::size_t hole = saved.find('?');
    ASSERT_NE(hole, std::string::npos);
    ASSERT_LE(unconfirmed, hole);
    const DamagedRange kept{.outputBegin = hole - unconfirmed, .outputEnd = hole};
    const PlaceholderComparison comparison =
        CompareWithPlaceholders(saved, original_, '?', std::span(&kept, 1));
    ASSERT_FALSE(comparison.firstWrong) << "at " << *comparison.firstWrong;
    EXPECT_GT(comparison.placeholders, 0u);
    EXPECT_LT(comparison.placeholders, saved.size() / 4);
    EXPECT_EQ(placeholders, comparison.placeholders);
    EXPECT_NE(log.find("\r\nNot recovered whole :      text.txt (salvaged)"), std::string::npos)
        << log;
    EXPECT_EQ(completion_.toStdString(),
              "Saving completed: 1 of 1 file not recovered whole, 1 salvaged with " +
                  std::to_string(comparison.placeholders) + " placeholder bytes" +
                  (unconfirmed == 0   ? ""
                   : unconfirmed == 1 ? " and 1 unconfirmed byte"
                                      : " and " + std::to_string(unconfirmed) + " unconfirmed bytes") +
                  ". See the activity log.");
}

// Without salvage the file is what zlib makes of the damaged data: right up to
// the hole, then bytes decoded from zeros and what follows them out of step,
// until the stream ends short of its size; its CRC-32 tells it is not whole.
TEST_F(SalvageSaveTest, WithSalvageOffTheEntryIsWrittenAsItDecodesAndLoggedCrcMismatch) {
    SwitchSalvage(false);
    const std::string saved = SaveAll(DamagedArchive());

    EXPECT_LT(saved.size(), original_.size());
    std::size_t firstWrong = 0;
    while (firstWrong < saved.size() && saved[firstWrong] == original_[firstWrong]) ++firstWrong;
    EXPECT_GT(firstWrong, original_.size() / 2);
    EXPECT_LT(firstWrong, saved.size());
    EXPECT_EQ(saved.find('?'), std::string::npos);
    EXPECT_NE(Log().find("\r\nNot recovered whole :      text.txt (CRC mismatch)"), std::string::npos)
        << Log();
    EXPECT_EQ(completion_.toStdString(),
              "Saving completed: 1 of 1 file not recovered whole. See the activity log.");
}

}  // namespace
}  // namespace kelvaro::test
