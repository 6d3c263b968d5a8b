// The file saving dialog within whole runs: pause and resume, its three
// questions answered both ways, and the stalled state after an archive has gone.
#include "saving/file_save_dialog.h"

#include <QTest>

#include "controls/application_end.h"
#include "controls/text_progress_ctrl.h"
#include "resources/fixed_texts.h"
#include "saving/preview_dialog.h"
#include "saving/view_log_dialog.h"
#include "tests/saving/support/repair_run_fixture.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;

constexpr int kPause = 1023, kStop = 1022;
constexpr const char* kAbortLines =
    "\r\n\r\n******************* Repairing aborted***********************************";

// Controls carry their id in decimal as their object name. The result of the search is used
// unchecked, so the id must belong to a progress control of this dialog.
int Bar(const CFileSave& dialog, int id) {
    return dialog.findChild<CTextProgressCtrl*>(QString::number(id))->GetPos();
}

class FileSaveDialogTest : public RepairRunFixture {
  protected:
    // A run of one archive saved with Save All, its dialog paused the moment it
    // is shown, so that the worker waits at its first check point.
    void StartPausedSave() {
        // This only prepares the run, with the preview skipped. A test adds its own questions and
        // steps after this call, and they take effect in RunRepair().
        StartRun({Archive("one.zip", {{"a.txt", "alpha"}, {"b.txt", "beta"}})}, true);
        ExpectNotice("Analysis completed, click on save all button to continue", AppCaption);
        prompts_.ExpectFolder(QString::fromStdString(Destination("out").native()));
        driver_.Then("preview shown", PreviewIdle,
                     [] { Button(*CurrentPreview(), 1016)->click(); });
        driver_.OnShown<CFileSave>([](CFileSave& saving) {
            // One button serves for both Pause and Resume, and its text tells which of them the
            // next click does.
            Button(saving, kPause)->click();
            EXPECT_EQ(Button(saving, kPause)->text(), "Resume");
        });
    }
    static bool SaveDialogUp() { return CurrentFileSaveDialog() != nullptr; }
};

// The questions are answered in the order listed. The first three belong to the Stop button,
// Escape and close() in the saving dialog, and the last two to the two Escapes in the completion
// dialog.
TEST_F(FileSaveDialogTest, QuestionsAnsweredNoLeaveThePausedSavePausedAndResumeFinishesIt) {
    StartPausedSave();
    ExpectQuestion("Saving is in Process,Do you want to Stop?", AppTitle, Answer::No);
    ExpectQuestion("Saving is in process, Do you want to exit ? ", AppTitle, Answer::No);
    ExpectQuestion("Saving is in Process,Do you want to exit?", AppTitle, Answer::No);
    ExpectQuestion(" Saving Process is in running, Do you want to exit ? ", AppCaption, Answer::No);
    ExpectQuestion(" Saving Process is in running, Do you want to exit ? ", AppCaption,
                   Answer::Yes);
    driver_.Then("paused", SaveDialogUp, [this] {
        CFileSave& saving = *CurrentFileSaveDialog();
        Button(saving, kStop)->click();
        QTest::keyClick(&saving, Qt::Key_Escape);
        saving.close();
        // Gives the worker time to write something if it were not really held. Without the wait,
        // the empty folder below would prove little.
        ProcessEventsFor(std::chrono::milliseconds(100));
        EXPECT_TRUE(saving.isVisible());
        EXPECT_TRUE(saving.WorkerRunning());
        EXPECT_EQ(Button(saving, kPause)->text(), "Resume");
        EXPECT_TRUE(SavedFiles(files_ / "out").empty()) << "a paused save extracts nothing";
        // Resume comes last, because the checks above hold only while the worker waits.
        Button(saving, kPause)->click();
    });
    driver_.OnShown<CViewLog>([](CViewLog& completion) {
        // The keys are sent from the event loop after the handler for showing the dialog has
        // returned. The dialog is also the context of the call, so the call is dropped if the
        // dialog is destroyed first.
        QMetaObject::invokeMethod(
            &completion,
            [&completion] {
                QTest::keyClick(&completion, Qt::Key_Escape);
                // The first Escape was answered No and must leave the dialog open. The second is
                // answered Yes and ends the application.
                EXPECT_TRUE(completion.isVisible());
                QTest::keyClick(&completion, Qt::Key_Escape);
            },
            Qt::QueuedConnection);
    });
    driver_.RunRepair();

    EXPECT_TRUE(ApplicationEnding());
    EXPECT_EQ(SavedFiles(files_ / "out"), (std::set<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(Log().find("Repairing aborted"), std::string::npos);
    EXPECT_TRUE(
        Log().ends_with("\r\n\r\n******************* Repairing Completed successfully"
                        "***********************************"));
}

TEST_F(FileSaveDialogTest, StopAnsweredYesWhilePausedLogsTheAbortAndEndsWithoutCompletion) {
    StartPausedSave();
    ExpectQuestion("Saving is in Process,Do you want to Stop?", AppTitle, Answer::Yes);
    driver_.Then("paused", SaveDialogUp, [] { Button(*CurrentFileSaveDialog(), kStop)->click(); });
    // The handler is a trap: it fails the test if the completion dialog appears at all.
    driver_.OnShown<CViewLog>([](CViewLog&) { ADD_FAILURE() << "no completion after a stop"; });
    driver_.RunRepair();

    EXPECT_TRUE(ApplicationEnding());
    // The worker was still at its first check point when Stop was confirmed, so not even the first
    // entry was written.
    EXPECT_TRUE(SavedFiles(files_ / "out").empty());
    EXPECT_TRUE(Log().ends_with(kAbortLines)) << Log();
}

TEST_F(FileSaveDialogTest, AnArchiveGoneBeforeItsSaveStallsTheDialogUntilTheUserEndsIt) {
    const fs::path first = Archive("first.zip", {{"first.txt", "1"}});
    const fs::path second = Archive("second.zip", {{"second.txt", "2"}});
    const fs::path third = Archive("third.zip", {{"third.txt", "3"}});
    StartRun({first, second, third}, true);
    // The archive goes after the run has taken it into its list. As the preview is skipped, the
    // loss comes to light only when its turn to be saved comes.
    fs::remove(second);
    ExpectNotice("Analysis completed, click on save all button to continue", AppCaption);
    prompts_.ExpectFolder(QString::fromStdString(Destination("out").native()));
    ExpectQuestion("Saving is in Process,Do you want to Stop?", AppTitle, Answer::No);
    ExpectQuestion("Saving is in process, Do you want to exit ? ", AppTitle, Answer::Yes);
    driver_.Then("preview shown", PreviewIdle, [] { Button(*CurrentPreview(), 1016)->click(); });
    // A stall is a dialog that is still up while its worker has ended.
    driver_.Then(
        "stalled", [] { return SaveDialogUp() && !CurrentFileSaveDialog()->WorkerRunning(); },
        [&second] {
            CFileSave& saving = *CurrentFileSaveDialog();
            ProcessEventsFor(std::chrono::milliseconds(50));
            EXPECT_TRUE(saving.isVisible());
            // One archive of three is done, which is 33 in whole percent, and the number and path
            // shown stay at the second one.
            EXPECT_EQ(Bar(saving, 1032), 33);
            EXPECT_EQ(ControlText(saving, 1019) + "/" + ControlText(saving, 1012), "2/3");
            EXPECT_EQ(ControlText(saving, 1018), QString::fromStdString(second.native()));
            // The button still changes its text although no worker is left to pause.
            Button(saving, kPause)->click();
            EXPECT_EQ(Button(saving, kPause)->text(), "Resume");
            // Stop is answered No and changes nothing. The Escape below is answered Yes and is
            // what ends the run.
            Button(saving, kStop)->click();
            EXPECT_TRUE(saving.isVisible());
            QTest::keyClick(&saving, Qt::Key_Escape);
        });
    driver_.OnShown<CViewLog>([](CViewLog&) { ADD_FAILURE() << "no completion after a stall"; });
    driver_.RunRepair();

    EXPECT_TRUE(ApplicationEnding());
    // The third archive is intact but is not saved, because the worker does not go on past the
    // missing one.
    EXPECT_EQ(SavedFiles(files_ / "out"), std::set<std::string>{"first.txt"});
    EXPECT_TRUE(Log().ends_with(kAbortLines)) << Log();
}

}  // namespace
}  // namespace kelvaro::test
