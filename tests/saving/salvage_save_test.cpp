// Saves of an archive whose deflated entry has a hole of zeros, through the
// repair run's dialogs, with Salvage switched on and off in MORVE.conf.
#include <QMetaObject>
#include <random>

#include "saving/preview_dialog.h"
#include "saving/view_log_dialog.h"
#include "tests/saving/support/repair_run_fixture.h"
#include "tests/support/zip_writer.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;

constexpr int kSaveAll = 1016, kCompletionOk = 1026;

// Lines of words, without '?'.
std::string Words(std::size_t size) {
    std::mt19937 random(5);
    std::string text;
    while (text.size() < size) {
        for (std::size_t n = 2 + random() % 8; n > 0; --n) {
            text += static_cast<char>('a' + random() % 26);
        }
        text += random() % 12 == 0 ? '\n' : ' ';
    }
    text.resize(size);
    return text;
}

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
        ZipWriter writer;
        writer.Add("text.txt", original_);
        std::string archive = writer.Build();
        const std::uint64_t data = writer.LastLayout().data[0];
        const std::uint64_t central = writer.LastLayout().central[0];
        const std::uint64_t at = data + (central - data) * 7 / 10;
        std::fill_n(archive.begin() + static_cast<std::ptrdiff_t>(at), 2000, '\0');
        return files_.Write("holed.zip", archive);
    }

    // Saves every entry of the archive from the preview and returns the text
    // written for it.
    std::string SaveAll(const fs::path& archive) {
        const fs::path out = Destination("out");
        StartRun({archive});
        prompts_.ExpectFolder(QString::fromStdString(out.native()));
        driver_.OnShown<CViewLog>([](CViewLog& completion) {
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

    const std::string original_ = Words(600000);
};

TEST_F(SalvageSaveTest, WithSalvageOnTheEntryIsSavedWholeWithPlaceholdersAndLoggedAsSalvaged) {
    SwitchSalvage(true);
    const std::string saved = SaveAll(DamagedArchive());

    ASSERT_EQ(saved.size(), original_.size());
    std::size_t placeholders = 0;
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (saved[i] == '?') {
            ++placeholders;
        } else {
            ASSERT_EQ(saved[i], original_[i]) << "at " << i;
        }
    }
    EXPECT_GT(placeholders, 0u);
    EXPECT_LT(placeholders, saved.size() / 4);
    EXPECT_NE(Log().find("\r\nNot recovered whole :      text.txt (salvaged)"), std::string::npos)
        << Log();
}

// Without salvage the file is what zlib makes of the damaged data: right up to
// the hole, then bytes decoded from zeros and what follows them out of step,
// until the stream ends before its size.
TEST_F(SalvageSaveTest, WithSalvageOffTheEntryIsWrittenAsItDecodesAndLoggedCutShort) {
    SwitchSalvage(false);
    const std::string saved = SaveAll(DamagedArchive());

    EXPECT_LT(saved.size(), original_.size());
    std::size_t firstWrong = 0;
    while (firstWrong < saved.size() && saved[firstWrong] == original_[firstWrong]) ++firstWrong;
    EXPECT_GT(firstWrong, original_.size() / 2);
    EXPECT_LT(firstWrong, saved.size());
    EXPECT_EQ(saved.find('?'), std::string::npos);
    EXPECT_NE(Log().find("\r\nNot recovered whole :      text.txt (cut short)"), std::string::npos)
        << Log();
}

}  // namespace
}  // namespace kelvaro::test
