// The analysis dialog within whole runs: pause and resume, Stop and Esc
// answered both ways, the close box, and a stop in the middle of a long scan.
#include <QTimer>
#include <QAction>
#include <QMenuBar>
#include <QTableView>
#include <QTest>

#include "analysis/progress_bar_dialog.h"
#include "analysis/run_state.h"
#include "controls/application_end.h"
#include "resources/fixed_texts.h"
#include "saving/preview_dialog.h"
#include "tests/saving/support/repair_run_fixture.h"
#include "tests/support/zip_writer.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;

constexpr int kPause = 1027, kStop = 1026;

int ListedRows() {
    return CurrentPreview()->Rows().rowCount();
}

bool AnalysisUp() {
    return CurrentAnalysisDialog() != nullptr;
}

class AnalysisDialogTest : public RepairRunFixture {
  protected:
    // Each analysis dialog is paused the moment it is shown, so that its
    // worker waits at its first check point; later ones only when asked.
    void PauseFirstAnalysis() {
        driver_.OnShown<CProgressBar>([this](CProgressBar& analysis) {
            ++analysesShown_;
            EXPECT_EQ(Button(analysis, kPause)->text(), "Pause") << "each analysis starts unpaused";
            if (analysesShown_ == 1) Button(analysis, kPause)->click();
        });
    }
    fs::path ThreeEntries(const std::string& name) {
        return Archive(name, {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}});
    }
    int analysesShown_ = 0;
};

TEST_F(AnalysisDialogTest, QuestionsAnsweredNoKeepThePauseAndResumeListsTheEntries) {
    StartRun({ThreeEntries("one.zip")});
    PauseFirstAnalysis();
    ExpectQuestion("Do you want to Stop the analysis process ", AppTitle, Answer::No);
    ExpectQuestion("Do you want to exit ? ", AppTitle, Answer::No);
    ExpectQuestion("Do you want to Stop the analysis process ", AppTitle, Answer::No);
    ExpectQuestion("Do you want to exit ?        ", AppCaption, Answer::Yes);
    driver_.Then("paused", AnalysisUp, [] {
        CProgressBar& analysis = *CurrentAnalysisDialog();
        Button(analysis, kStop)->click();
        QTest::keyClick(&analysis, Qt::Key_Escape);
        analysis.close();                            // the close box asks as Stop does
        QTest::keyClick(&analysis, Qt::Key_Return);  // does not end a running analysis
        ProcessEventsFor(std::chrono::milliseconds(100));
        EXPECT_TRUE(analysis.isVisible());
        EXPECT_TRUE(analysis.Paused());
        EXPECT_EQ(Button(analysis, kPause)->text(), "Resume");
        EXPECT_EQ(ListedRows(), 0) << "a paused analysis lists nothing";
        Button(analysis, kPause)->click();
    });
    driver_.Then("analysed", PreviewIdle, [] {
        EXPECT_EQ(ListedRows(), 3);
        QTest::keyClick(&CurrentPreview()->List(), Qt::Key_Escape);
    });
    driver_.RunRepair();

    EXPECT_TRUE(ApplicationEnding());
    EXPECT_NE(Log().find("Number Of Files Extracted  :      3"), std::string::npos);
}

TEST_F(AnalysisDialogTest, StopAnsweredYesKeepsThePreviewAndTheNextAnalysisRunsUnpaused) {
    const fs::path first = ThreeEntries("first.zip");
    const fs::path second = ThreeEntries("second.zip");
    StartRun({first, second});
    PauseFirstAnalysis();
    ExpectQuestion("Do you want to Stop the analysis process ", AppTitle, Answer::Yes);
    ExpectQuestion("Do you want to exit?            ", AppCaption, Answer::Yes);
    driver_.Then("paused", AnalysisUp, [] { Button(*CurrentAnalysisDialog(), kStop)->click(); });
    driver_.Then("stopped", PreviewIdle, [] {
        EXPECT_EQ(ListedRows(), 0);
        EXPECT_FALSE(Button(*CurrentPreview(), 1017)->isEnabled());
        EXPECT_TRUE(Button(*CurrentPreview(), 1016)->isEnabled());
        EXPECT_TRUE(Button(*CurrentPreview(), 1014)->isEnabled());
        Button(*CurrentPreview(), 1014)->click();
    });
    driver_.Then("second analysed", PreviewIdle, [] {
        EXPECT_EQ(ListedRows(), 3);
        EXPECT_TRUE(Button(*CurrentPreview(), 1017)->isEnabled());
        CurrentPreview()->MenuBar().findChild<QAction*>("32777")->trigger();
    });
    driver_.RunRepair();

    EXPECT_TRUE(ApplicationEnding());
    EXPECT_EQ(analysesShown_, 2);
    const std::string log = Log();
    // The stopped analysis logged its archive and nothing more.
    const std::string stopped = "File Name   :      " + first.native() + "\r\nFile Number";
    EXPECT_NE(log.find(stopped), std::string::npos) << log;
    EXPECT_NE(log.find("Number Of Files Extracted  :      3"), std::string::npos);
}

TEST_F(AnalysisDialogTest, EscapeAnsweredYesEndsTheApplication) {
    StartRun({ThreeEntries("one.zip")});
    PauseFirstAnalysis();
    ExpectQuestion("Do you want to exit ? ", AppTitle, Answer::Yes);
    driver_.Then("paused", AnalysisUp,
                 [] { QTest::keyClick(CurrentAnalysisDialog(), Qt::Key_Escape); });
    driver_.RunRepair();

    EXPECT_TRUE(ApplicationEnding());
    EXPECT_EQ(Log().find("Number Of Files Extracted"), std::string::npos);
}

TEST_F(AnalysisDialogTest, AnArchiveBeyondRecoveryIsReportedAndTheDialogClosesByItself) {
    StartRun({Junk("junk.zip", 200), Junk("tiny.zip", 29)});
    ExpectNotice("File is highly corrupted or version not supported.Recovery not possible.",
                 AppCaption);
    driver_.Then("junk analysed", PreviewIdle, [] {
        EXPECT_EQ(ListedRows(), 0);
        EXPECT_FALSE(Button(*CurrentPreview(), 1017)->isEnabled());
        EXPECT_TRUE(Button(*CurrentPreview(), 1016)->isEnabled());
        Button(*CurrentPreview(), 1014)->click();
    });
    // A file that cannot hold one local header is passed over without a word.
    driver_.Then("tiny analysed", PreviewIdle, [] {
        EXPECT_EQ(ListedRows(), 0);
        EndApplication();
    });
    driver_.RunRepair();
}

TEST_F(AnalysisDialogTest, StopDuringALongScanEndsTheAnalysisBeforeTheScanEnds) {
    // Every byte of the lead-in matches the signature's first byte, the
    // slowest input for the search; long enough that each percent of the bar
    // takes the worker a while.
    ZipWriter writer;
    writer.Add("a.txt", "a");
    const fs::path archive =
        files_.Write("long.zip", std::string(16'000'000, 'P') + writer.Build());
    StartRun({archive});
    ExpectQuestion("Do you want to Stop the analysis process ", AppTitle, Answer::Yes);
    int lastShown = 0;
    driver_.OnShown<CProgressBar>([&lastShown](CProgressBar& analysis) {
        QObject::connect(&analysis, &CProgressBar::ProgressShown, &analysis,
                         [&analysis, &lastShown](int percent) {
                             lastShown = percent;
                             // On a timer: the worker's call must return before
                             // Stop waits for it. A timer of 0 ms would be a
                             // posted call, and a wait nested in a posted call
                             // never sees the worker's next call: both would
                             // wait for ever.
                             if (percent == 10) {
                                 QTimer::singleShot(1, &analysis, [&analysis] {
                                     Button(analysis, kStop)->click();
                                 });
                             }
                         });
    });
    driver_.Then("stopped", PreviewIdle, [] { EndApplication(); });
    driver_.RunRepair();

    EXPECT_GE(lastShown, 10);
    EXPECT_LT(lastShown, 90) << "the scan went on after the stop";
    EXPECT_EQ(Log().find("Number Of Files Extracted"), std::string::npos);
}

}  // namespace
}  // namespace kelvaro::test
