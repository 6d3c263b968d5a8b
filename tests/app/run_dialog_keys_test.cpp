// The dialogs of a repair run as a desktop user meets them: Enter in the
// preview, and the completion dialog opening the log that the main window
// kept at start-up.
#include <QCheckBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "analysis/run_state.h"
#include "controls/application_end.h"
#include "saving/preview_dialog.h"
#include "saving/view_log_dialog.h"
#include "tests/app/main_window_fixture.h"
#include "tests/saving/support/repair_run_fixture.h"
#include "tests/support/zip_writer.h"

namespace kelvaro::test {
namespace {

using PreviewKeysTest = RepairRunFixture;

TEST_F(PreviewKeysTest, EnterMovesToNoOtherArchiveWhereverTheFocusIs) {
    StartRun(
        {Archive("first.zip", {{"first.txt", "1"}}), Archive("second.zip", {{"second.txt", "2"}})});
    QString shownAfterEnter;
    bool analysingAfterEnter = true;
    driver_.Then("first analysed", PreviewIdle, [&] {
        CPreview& preview = *CurrentPreview();
        preview.List().setFocus();
        QTest::keyClick(&preview.List(), Qt::Key_Return);
        QTest::keyClick(&preview, Qt::Key_Enter);
        QPushButton* nextFile = Button(preview, 1014);
        nextFile->setFocus();
        QTest::keyClick(nextFile, Qt::Key_Return);
    });
    driver_.Then("keys handled", [&] {
        ProcessEventsFor(std::chrono::milliseconds(300));
        shownAfterEnter = ControlText(*CurrentPreview(), 1012);
        analysingAfterEnter = !PreviewIdle();
        EndApplication();
    });
    driver_.RunRepair();
    EXPECT_EQ(shownAfterEnter, "1");
    EXPECT_FALSE(analysingAfterEnter);
    // Only the first archive was ever analysed.
    EXPECT_EQ(Log().find("second.zip\r\n"), Log().rfind("second.zip\r\n"));
}

TEST_F(MainWindowTest, TheCompletionDialogOpensTheLogOfTheFilePathKeptAtStart) {
    const std::string keptLog = (settings.InstallFolder() / "Activity Log.txt").string();
    // The installation moves its FilePath while the program runs.
    settings.Dir().Write("config/MORVE.conf",
                         "[General]\nFilePath=" + (settings.Dir() / "moved").string() + "\n");
    ResetApplicationEnding();
    CViewLog completion;
    QTimer::singleShot(0, &completion, [&] {
        completion.findChild<QCheckBox*>("1025")->setChecked(true);
        completion.findChild<QPushButton*>("1026")->click();
    });
    completion.exec();
    EXPECT_TRUE(ApplicationEnding());
    ResetApplicationEnding();
    EXPECT_EQ(shell.Opened(), QStringList{QString::fromStdString(keptLog)});
}

}  // namespace
}  // namespace kelvaro::test
