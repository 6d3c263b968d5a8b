// Whole repair runs through RunRepair(): the preview with its analyses, the
// destination check, the saves and the completion, driven as a user would.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTableView>
#include <QTest>

#include "analysis/run_state.h"
#include "controls/application_end.h"
#include "resources/fixed_texts.h"
#include "saving/file_save_dialog.h"
#include "saving/preview_dialog.h"
#include "saving/view_log_dialog.h"
#include "tests/engine/archive_test_support.h"
#include "tests/saving/support/damaged_archive.h"
#include "tests/saving/support/repair_run_fixture.h"
#include "tests/support/zip_checkers.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;

constexpr int kBackFile = 1013, kNextFile = 1014, kBack = 1015, kSaveAll = 1016,
              kSaveCurrentFile = 1017;

// The expected states are written as bare lists, so the order of the fields matters: {false, true,
// true, true, true} is a first archive of several, with only BackFile disabled. Note that
// saveCurrentFile comes before saveAll, unlike in the constants above.
struct ButtonStates {
    bool backFile, nextFile, saveCurrentFile, saveAll, back;
    bool operator==(const ButtonStates&) const = default;
};

// Fills the fields by position, so the order here has to follow the struct. A preview must be
// open, as the pointer to it is used unchecked.
ButtonStates PreviewButtons() {
    const CPreview& preview = *CurrentPreview();
    return {Button(preview, kBackFile)->isEnabled(), Button(preview, kNextFile)->isEnabled(),
            Button(preview, kSaveCurrentFile)->isEnabled(), Button(preview, kSaveAll)->isEnabled(),
            Button(preview, kBack)->isEnabled()};
}

// Lets GoogleTest print the states by name when a comparison fails. It has to stand in the
// namespace of the struct to be found.
std::ostream& operator<<(std::ostream& out, const ButtonStates& s) {
    return out << "BackFile " << s.backFile << ", NextFile " << s.nextFile << ", SaveCurrentFile "
               << s.saveCurrentFile << ", SaveAll " << s.saveAll << ", Back " << s.back;
}


// Reads the names from the model, as the user sees them. They use backslashes between folders,
// whereas the names of saved files use slashes.
std::vector<std::string> ListedNames() {
    std::vector<std::string> names;
    const EntryRowModel& rows = CurrentPreview()->Rows();
    for (int row = 0; row < rows.rowCount(); ++row) names.push_back(rows.Row(row).name);
    return names;
}

// Menu commands also carry their id as their object name. An id that is not in the menu would give
// a null pointer here.
bool MenuCommandEnabled(int id) {
    return CurrentPreview()->MenuBar().findChild<QAction*>(QString::number(id))->isEnabled();
}

// Gives the place of the archive and the number of archives, such as "1 / 3". Ids are local to a
// dialog: 1012 is the place here, but the total in the saving dialog.
QString FileNumber() {
    return ControlText(*CurrentPreview(), 1012) + " / " + ControlText(*CurrentPreview(), 1033);
}

void PressEscape(QWidget& widget) {
    QTest::keyClick(&widget, Qt::Key_Escape);
}

// Ticks View Log File and presses OK once the completion dialog is up.
void CompleteWithViewLog(RepairRunDriver& driver, bool viewLog) {
    driver.OnShown<CViewLog>([viewLog](CViewLog& completion) {
        // The clicks wait until the dialog has been shown, since pressing OK inside the handler
        // would close it too early. The flag is captured by value because this function has
        // returned by then.
        QMetaObject::invokeMethod(
            &completion,
            [&completion, viewLog] {
                if (viewLog) completion.findChild<QCheckBox*>("1025")->setChecked(true);
                Button(completion, 1026)->click();
            },
            Qt::QueuedConnection);
    });
}

// The completion's message, then Open Folder and View Log File ticked, then OK.
void CompleteThroughOpenFolder(RepairRunDriver& driver, QString& message) {
    // The message is filled in during RunRepair(), so the caller's string must live until that
    // call returns.
    driver.OnShown<CViewLog>([&message](CViewLog& completion) {
        message = ControlText(completion, 1024);
        QMetaObject::invokeMethod(
            &completion,
            [&completion] {
                // The order of the clicks decides the order in which things are opened: the folder
                // comes first, and the log follows with OK. The tests rely on it when they read
                // the first and last item opened.
                Button(completion, 1027)->click();
                completion.findChild<QCheckBox*>("1025")->setChecked(true);
                Button(completion, 1026)->click();
            },
            Qt::QueuedConnection);
    });
}

constexpr const char* kCompletionLine =
    "\r\n\r\n******************* Repairing Completed "
    "successfully***********************************";

using RepairRunTest = RepairRunFixture;

TEST_F(RepairRunTest, OneArchiveIsPreviewedAndSavedAsCurrentFileThenTheLogIsOpened) {
    const fs::path archive =
        Archive("one.zip", {{"a.txt", "alpha"}, {"dir/Pack.txt", "pack"}, {"Kit.txt", "kit"}});
    const fs::path out = Destination("out");
    StartRun({archive});
    prompts_.ExpectFolder(QString::fromStdString(out.native()));
    QString message;
    CompleteThroughOpenFolder(driver_, message);
    driver_.Then("analysed", PreviewIdle, [&] {
        // Kit.txt has a K and no P after it: not listed, but saved all the same.
        EXPECT_EQ(ListedNames(), (std::vector<std::string>{"a.txt", "dir\\Pack.txt"}));
        EXPECT_EQ(ControlText(*CurrentPreview(), 1043), "2");
        const QTableView& list = CurrentPreview()->List();
        // Column 4 is the modified time. The column must be wider than the text itself, which
        // leaves room for the margins of the cell.
        EXPECT_GT(list.columnWidth(4), list.fontMetrics().horizontalAdvance(QString::fromStdString(
                                           CurrentPreview()->Rows().Row(0).Text(4))))
            << "the time is shown whole";
        EXPECT_EQ(ControlText(*CurrentPreview(), 1037), QString::fromStdString(archive.native()));
        EXPECT_EQ(FileNumber(), "1 / 1");
        // A single archive has no neighbour on either side, so BackFile and NextFile are both
        // disabled.
        EXPECT_EQ(PreviewButtons(), (ButtonStates{false, false, true, true, true}));
        EXPECT_TRUE(MenuCommandEnabled(32775));
        Button(*CurrentPreview(), kSaveCurrentFile)->click();
    });
    driver_.RunRepair();

    EXPECT_TRUE(ApplicationEnding());
    // The files lie in a folder named after the time, but SavedFiles() takes the destination and
    // returns the names without that folder.
    EXPECT_EQ(SavedFiles(out), (std::set<std::string>{"a.txt", "dir/Pack.txt", "Kit.txt"}));
    const std::string log = Log();
    EXPECT_NE(log.find("File Number :      1\r\nFile Name   :      " + archive.native() + "\r\n"),
              std::string::npos);
    // The log counts the entries listed, not those saved: 2 here, although three files are
    // written.
    EXPECT_NE(log.find("Number Of Files Extracted  :      2\r\n\r\n\r\n"), std::string::npos);
    EXPECT_NE(log.find("Step 3 :- Files Saving"), std::string::npos);
    EXPECT_TRUE(log.ends_with(kCompletionLine)) << log;
    EXPECT_EQ(message, "Saving Completed Successfully");
    // Must hold before the first and last items are read. The two are the folder and the log.
    ASSERT_EQ(shell_.Opened().size(), 2);
    // Only the start of the name is compared, as the rest depends on when the test runs.
    EXPECT_TRUE(shell_.Opened().front().startsWith(
        QString::fromStdString((out / "QX_Recovered_Zip  ").native())))
        << "the one folder written";
    EXPECT_EQ(SavedFiles(fs::path(shell_.Opened().front().toStdString()).parent_path()).size(), 3u);
    EXPECT_EQ(shell_.Opened().back(),
              QString::fromStdString((installation_.InstallFolder() / "Activity Log.txt").native()));
}

TEST_F(RepairRunTest, TheCompletionCountsTheFilesNotRecoveredWholeAndTheLogNamesEach) {
    const fs::path crc = files_.Write("crc.zip", ArchiveWithCrcMismatch());
    const fs::path cut = files_.Write("cut.zip", ArchiveCutInsideItsLastEntry());
    const fs::path out = Destination("out");
    StartRun({crc, cut});
    prompts_.ExpectFolder(QString::fromStdString(out.native()));
    QString message;
    CompleteThroughOpenFolder(driver_, message);
    driver_.Then("analysed", PreviewIdle, [] {
        // Only the first archive has been analysed at this point, so the entries of the second are
        // not in the list.
        EXPECT_EQ(ListedNames(),
                  (std::vector<std::string>{"good.txt", "crc.txt", "..\\outside.txt"}));
        Button(*CurrentPreview(), kSaveAll)->click();
    });
    driver_.RunRepair();

    EXPECT_TRUE(ApplicationEnding());
    // Saved within a second or two, yet each archive in a folder of its own.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), {}), 2);
    // Damaged entries are still written with what could be recovered. Only the entry whose path
    // leads out of the folder is left out, so four of the five are on disk.
    EXPECT_EQ(SavedFiles(out),
              (std::set<std::string>{"good.txt", "crc.txt", "first.txt", "cut.bin"}));
    // crc.txt, ..\outside.txt and cut.bin are the three. The five are the three entries of the
    // first archive and the two of the second.
    EXPECT_EQ(message,
              "Saving completed: 3 of 5 files not recovered whole. See the activity log.");
    // Two folders written: Open Folder shows the destination that holds both.
    ASSERT_EQ(shell_.Opened().size(), 2);
    EXPECT_EQ(shell_.Opened().front(), QString::fromStdString(out.native()));
    // Reads the very file that was handed to the shell, so the checks cover what the user gets to
    // see.
    const std::string shown = ReadFile(shell_.Opened().back().toStdString());
    const auto crcFolder = shown.find("\r\n" + out.native() + "/QX_Recovered_Zip  ");
    // The text ends with the start of the next folder line, which proves that both reports belong
    // to the first archive and that nothing else follows them.
    const auto crcLines = shown.find(
        "\r\nNot recovered whole :      crc.txt (CRC mismatch)"
        "\r\nNot recovered whole :      ..\\outside.txt (skipped)"
        "\r\n" + out.native() + "/QX_Recovered_Zip  ");
    // Joined to the completion line, so this report must be the last one before it.
    const auto cutLine =
        shown.find("\r\nNot recovered whole :      cut.bin (cut short)" + std::string(kCompletionLine));
    EXPECT_NE(crcFolder, std::string::npos) << shown;
    EXPECT_GT(crcLines, crcFolder) << shown;
    EXPECT_NE(cutLine, std::string::npos) << shown;
    // npos is the largest value, so missing lines of the first archive would pass the comparison
    // with crcFolder. They fail this one, because no position is greater than npos.
    EXPECT_GT(cutLine, crcLines) << shown;
    EXPECT_EQ(shown.find("good.txt ("), std::string::npos) << "nothing for a verified entry";
    EXPECT_EQ(shown.find("first.txt ("), std::string::npos) << "nothing for a verified entry";
}

// Save Repaired Archive writes the archive shown as a new ZIP file of its
// whole entries, in the folder chosen as for Save All, through the file
// saving dialog and the completion; the log names the archive written.
TEST_F(RepairRunTest, SaveRepairedArchiveWritesTheWholeEntriesIntoANewZipFile) {
    const fs::path docx = files_.Write("report.docx", ArchiveWithCrcMismatch());
    const fs::path out = Destination("out");
    StartRun({docx});
    prompts_.ExpectFolder(QString::fromStdString(out.native()));
    QString message;
    CompleteThroughOpenFolder(driver_, message);
    driver_.Then("analysed", PreviewIdle, [] {
        QAction* command = CurrentPreview()->MenuBar().findChild<QAction*>("32793");
        // A failure leaves only this step, before the null pointer could be used.
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->text(), "Save &Repaired Archive...");
        EXPECT_TRUE(command->isEnabled());
        command->trigger();
    });
    driver_.RunRepair();

    EXPECT_TRUE(ApplicationEnding());
    // The new name keeps the extension of the source, with the addition placed before it.
    const fs::path repaired = out / "report (repaired).docx";
    EXPECT_EQ(std::distance(fs::directory_iterator(out), {}), 1) << "the archive alone";
    // The result is judged by separate ZIP checkers first, and then read back with the program's
    // own engine.
    EXPECT_EQ(ZipCheckerFailures(repaired), "");
    // crc.txt and ..\outside.txt are left out of the new archive, which is why the message speaks
    // of 2 of 3 files.
    EXPECT_EQ(test::EntryNames(repaired, RepairMode::Quick), (std::vector<std::string>{"good.txt"}));
    EXPECT_EQ(message,
              "Saving completed: 2 of 3 files not recovered whole. See the activity log.");
    const std::string log = Log();
    // The archive itself stands under the heading for the destination, where other saves name a
    // folder.
    EXPECT_NE(log.find("Destination Files Path :\r\n________________________\r\n\r\n\r\n" +
                       repaired.native()),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Not recovered whole :      crc.txt (CRC mismatch)"), std::string::npos);
    ASSERT_FALSE(shell_.Opened().empty());
    EXPECT_EQ(shell_.Opened().front(), QString::fromStdString(out.native()))
        << "Open Folder opens the folder that holds the archive, not the archive";
}

TEST_F(RepairRunTest, ThreeArchivesAreWalkedThroughSavedOneByOneAndThenAll) {
    const fs::path first = Archive("first.zip", {{"first.txt", "1"}});
    const fs::path second = Archive("second.zip", {{"second-a.txt", "2a"}, {"second-b.txt", "2b"}});
    const fs::path tooSmall = Junk("small.zip", 29);
    const fs::path one = Destination("one");
    const fs::path all = Destination("all");
    StartRun({first, second, tooSmall});
    // Prompts and notices are queued in the order in which the run meets them: a folder and a
    // notice for the single save, then a folder for Save All.
    prompts_.ExpectFolder(QString::fromStdString(one.native()));
    ExpectNotice("Saving Completed Successfully", AppTitle);
    prompts_.ExpectFolder(QString::fromStdString(all.native()));
    CompleteWithViewLog(driver_, false);

    driver_.Then("first analysed", PreviewIdle, [&] {
        EXPECT_EQ(FileNumber(), "1 / 3");
        EXPECT_EQ(ListedNames(), std::vector<std::string>{"first.txt"});
        EXPECT_EQ(PreviewButtons(), (ButtonStates{false, true, true, true, true}));
        Button(*CurrentPreview(), kNextFile)->click();
    });
    driver_.Then("second analysed", PreviewIdle, [&] {
        EXPECT_EQ(FileNumber(), "2 / 3");
        EXPECT_EQ(ListedNames(), (std::vector<std::string>{"second-a.txt", "second-b.txt"}));
        EXPECT_EQ(PreviewButtons(), (ButtonStates{true, true, true, true, true}));
        Button(*CurrentPreview(), kNextFile)->click();
    });
    driver_.Then("third analysed", PreviewIdle, [&] {
        EXPECT_EQ(FileNumber(), "3 / 3");
        EXPECT_TRUE(ListedNames().empty());
        // With no entries the count is blank, not "0".
        EXPECT_EQ(ControlText(*CurrentPreview(), 1043), "");
        // The last archive has no next one, and nothing in it can be saved as the current file.
        // Save All stays enabled, as the other archives can still be saved.
        EXPECT_EQ(PreviewButtons(), (ButtonStates{true, false, false, true, true}));
        EXPECT_FALSE(MenuCommandEnabled(32775));
        Button(*CurrentPreview(), kBackFile)->click();
    });
    driver_.Then("second analysed again", PreviewIdle, [&] {
        // Going back from the empty archive must fill the list again with the entries of the
        // second.
        EXPECT_EQ(FileNumber(), "2 / 3");
        EXPECT_EQ(ListedNames().size(), 2u);
        Button(*CurrentPreview(), kSaveCurrentFile)->click();
    });
    driver_.Then("back in the preview after saving the current file", PreviewIdle, [&] {
        EXPECT_EQ(SavedFiles(one), (std::set<std::string>{"second-a.txt", "second-b.txt"}));
        // With several archives, saving the current one leads back to the preview, so the log must
        // not report the whole run as complete yet.
        EXPECT_EQ(Log().find("Repairing Completed"), std::string::npos);
        EXPECT_EQ(PreviewButtons(), (ButtonStates{true, true, true, true, true}));
        Button(*CurrentPreview(), kSaveAll)->click();
    });
    driver_.RunRepair();

    EXPECT_TRUE(ApplicationEnding());
    // The archive that is too small adds no file, but it does not keep the others from being
    // saved.
    EXPECT_EQ(SavedFiles(all),
              (std::set<std::string>{"first.txt", "second-a.txt", "second-b.txt"}));
    EXPECT_TRUE(Log().ends_with(kCompletionLine));
    // Neither Open Folder nor View Log File was chosen, so nothing is handed to the shell.
    EXPECT_TRUE(shell_.Opened().isEmpty());
    const std::vector<FolderRequest> requests = prompts_.FolderRequests();
    ASSERT_EQ(requests.size(), 2u);
    // The second chooser starts in the folder of the save before it.
    EXPECT_EQ(requests[1].startFolder, QString::fromStdString(one.native()));
}

TEST_F(RepairRunTest, SaveCurrentFileAmongSeveralTellsHowManyFilesWereNotRecoveredWhole) {
    const fs::path crc = files_.Write("crc.zip", ArchiveWithCrcMismatch());
    StartRun({crc, Archive("two.zip", {{"b.txt", "beta"}})});
    prompts_.ExpectFolder(QString::fromStdString(Destination("out").native()));
    // The message counts the current archive alone: two of its three entries. With the entry of
    // two.zip the total would be 4.
    ExpectNotice("Saving completed: 2 of 3 files not recovered whole. See the activity log.",
                 AppTitle);
    driver_.Then("analysed", PreviewIdle,
                 [] { Button(*CurrentPreview(), kSaveCurrentFile)->click(); });
    // The single save returns to the preview, which would stay open, so this step has to end the
    // run.
    driver_.Then("back in the preview", PreviewIdle, [] { EndApplication(); });
    driver_.RunRepair();
    EXPECT_EQ(SavedFiles(Destination("out")), (std::set<std::string>{"good.txt", "crc.txt"}));
}

TEST_F(RepairRunTest, SkipPreviewAnalysesNothingAndOffersOnlySaveAll) {
    const fs::path first = Archive("first.zip", {{"first.txt", "1"}});
    const fs::path second = Archive("second.zip", {{"second.txt", "2"}});
    const fs::path out = Destination("out");
    StartRun({first, second}, true);
    ExpectNotice("Analysis completed, click on save all button to continue", AppCaption);
    prompts_.ExpectFolder(QString::fromStdString(out.native()));
    CompleteWithViewLog(driver_, false);
    driver_.Then("preview shown", PreviewIdle, [&] {
        EXPECT_TRUE(ListedNames().empty());
        // The number stands at the last archive although none has been analysed.
        EXPECT_EQ(FileNumber(), "2 / 2");
        EXPECT_EQ(PreviewButtons(), (ButtonStates{false, false, false, true, true}));
        EXPECT_FALSE(MenuCommandEnabled(32775));
        EXPECT_FALSE(CurrentPreview()->findChild<QWidget*>("1044")->isEnabled());
        Button(*CurrentPreview(), kSaveAll)->click();
    });
    driver_.RunRepair();

    EXPECT_TRUE(ApplicationEnding());
    EXPECT_EQ(SavedFiles(out), (std::set<std::string>{"first.txt", "second.txt"}));
    // The log gets its block for an archive from the analysis, so the block must be missing here.
    EXPECT_EQ(Log().find("File Number"), std::string::npos);
    EXPECT_TRUE(Log().ends_with(kCompletionLine));
}

TEST_F(RepairRunTest, BackReturnsToTheMainWindowAndRepairRunsAgain) {
    const fs::path archive = Archive("one.zip", {{"a.txt", "alpha"}});
    StartRun({archive});
    ExpectQuestion("Do you want to go to previous step ?", AppTitle, Answer::No);
    ExpectQuestion("Do you want to go to previous step ?", AppTitle, Answer::Yes);
    driver_.Then("analysed", PreviewIdle, [] {
        Button(*CurrentPreview(), kBack)->click();
        // The click returns only after its question is answered, so the effect of No can be
        // checked before the next click.
        EXPECT_TRUE(CurrentPreview()->isVisible()) << "No keeps the preview";
        Button(*CurrentPreview(), kBack)->click();
    });
    driver_.RunRepair();

    // Going back ends the run but not the application. The list of source files is emptied as
    // well, so the second run has to be given its archive again.
    EXPECT_FALSE(ApplicationEnding());
    EXPECT_TRUE(SourceFileList().Paths().empty());
    EXPECT_TRUE(Log().ends_with("\r\nReturn Back to Previoue Step \r\n"));

    // Repair again, as the main window does, and leave through Escape.
    StartRun({archive});
    ExpectQuestion("Do you want to exit ?        ", AppCaption, Answer::No);
    ExpectQuestion("Do you want to exit ?        ", AppCaption, Answer::Yes);
    driver_.Then("analysed again", PreviewIdle, [] {
        EXPECT_EQ(ListedNames(), std::vector<std::string>{"a.txt"});
        // Escape goes to the list, not to the preview itself, so this also checks that the key is
        // handled when it is pressed in a child widget.
        PressEscape(CurrentPreview()->List());
        EXPECT_FALSE(ApplicationEnding());
        PressEscape(CurrentPreview()->List());
    });
    driver_.RunRepair();
    EXPECT_TRUE(ApplicationEnding());
}

TEST_F(RepairRunTest, ExitAndCloseAskBeforeEndingTheApplication) {
    StartRun({Archive("one.zip", {{"a.txt", "alpha"}})});
    // The menu command and the closing of the window ask almost the same question. They differ in
    // the caption and in the number of blanks at the end, so each expectation fits only its own
    // way out.
    ExpectQuestion("Do you want to exit?            ", AppCaption, Answer::No);
    ExpectQuestion("Do you want to exit?        ", AppTitle, Answer::No);
    ExpectQuestion("Do you want to exit?        ", AppTitle, Answer::Yes);
    driver_.Then("analysed", PreviewIdle, [] {
        // Uses up the first No, and the close() below it the second. Both must leave the preview
        // open before the last close() is answered Yes.
        CurrentPreview()->MenuBar().findChild<QAction*>("32777")->trigger();
        CurrentPreview()->close();
        EXPECT_FALSE(ApplicationEnding());
        EXPECT_TRUE(CurrentPreview()->isVisible());
        CurrentPreview()->close();
    });
    driver_.RunRepair();
    EXPECT_TRUE(ApplicationEnding());
}

TEST_F(RepairRunTest, DestinationsThatCannotBeWrittenOrDoNotExistAreRefused) {
    const fs::path archive = Archive("one.zip", {{"a.txt", "alpha"}});
    const fs::path out = Destination("out");
    // A file that is already in the destination must survive the save, as the last checks confirm.
    files_.Write("out/1.txt", "keep me");
    StartRun({archive, Archive("two.zip", {{"b.txt", "beta"}})});
    prompts_.ExpectFolder(std::nullopt);                                           // cancelled
    prompts_.ExpectFolder(QString::fromStdString((files_ / "missing").native()));  // silent
    prompts_.ExpectFolder(QString());  // a place without a file-system path
    ExpectNotice("Saving path doesn't exist, select another path for saving ", AppCaption);
    prompts_.ExpectFolder(QString::fromStdString(out.native()));
    ExpectNotice("Saving Completed Successfully", AppTitle);
    driver_.Then("analysed", PreviewIdle, [] {
        // Each click takes the next of the four answers queued above. The first three come back
        // without a save, and only the fourth writes anything.
        for (int attempt = 0; attempt < 4; ++attempt) {
            Button(*CurrentPreview(), kSaveCurrentFile)->click();
        }
    });
    driver_.Then("saved", PreviewIdle, [] { EndApplication(); });
    driver_.RunRepair();

    // The chooser opens at home, then where the last save went.
    const std::vector<FolderRequest> requests = prompts_.FolderRequests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].startFolder, QDir::homePath());
    // Refused folders are not remembered, so even the fourth chooser still opens at home.
    EXPECT_EQ(requests[3].startFolder, QDir::homePath()) << "nothing was saved before";
    EXPECT_EQ(ReadFile(out / "1.txt"), "keep me");
    // 1.txt is not in the set, because SavedFiles() leaves out files that lie directly in the
    // destination.
    EXPECT_EQ(SavedFiles(out), std::set<std::string>{"a.txt"});
    // A folder that does not exist is refused, not created.
    EXPECT_FALSE(fs::exists(files_ / "missing"));
}

}  // namespace
}  // namespace kelvaro::test
