// The main window's start and its source file list: Browse, Clear selected,
// Clear All and Repair.
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <filesystem>
#include <regex>

#include "app/menu_bar_builder.h"
#include "resources/fixed_texts.h"
#include "resources/menu_template.h"
#include "tests/app/main_window_fixture.h"

namespace kelvaro::test {
namespace {

// The leading spaces count, since texts are compared exactly: one space in the window title, two
// in the other caption. Some message boxes carry the title with one space, so the two constants
// cannot be swapped.
const QString kTitle = QStringLiteral(" Kelvaro");
const QString kCaption = QStringLiteral("  Kelvaro");
const QString kNoFiles = QStringLiteral("No files selected, Kindly select a file");

bool Enabled(const CCalventDlg& window, int id) {
    // Qt reports the effective state here: a control inside a disabled parent also counts as
    // disabled.
    return window.Control<QWidget>(id)->isEnabled();
}

TEST_F(MainWindowTest, StartsWithItsTitleControlStatesAndTheLogHeader) {
    EXPECT_EQ(window->windowTitle(), kTitle);
    EXPECT_EQ(MainWindow(), window.get());
    EXPECT_TRUE(window->Control<QRadioButton>(1039)->isChecked());
    EXPECT_FALSE(window->Control<QRadioButton>(1040)->isChecked());
    EXPECT_FALSE(window->Control<QCheckBox>(1004)->isChecked());
    // 1026 clears the selected row and 1002 clears all rows, so both start disabled on an empty
    // list. 1001 (Browse) and 1005 (Repair) are enabled without rows; Repair does its own
    // refusing.
    EXPECT_FALSE(Enabled(*window, 1026));
    EXPECT_FALSE(Enabled(*window, 1002));
    EXPECT_TRUE(Enabled(*window, 1001));
    EXPECT_TRUE(Enabled(*window, 1005));
    EXPECT_FALSE(FindMenuCommand(*window, MenuCommand::SaveCurrentFile)->isEnabled());
    EXPECT_FALSE(FindMenuCommand(*window, MenuCommand::SaveAll)->isEnabled());
    const auto* list = window->Control<QTableWidget>(1000);
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), " File No.");
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), " File Name");
    EXPECT_EQ(list->columnWidth(0), 60);
    EXPECT_EQ(list->columnWidth(1), 500);

    // Date and time parts carry no leading zero: 9:5:7 matches and 09:05:07 does not. The date is
    // divided by backslashes, each written as four in this literal.
    const std::regex header(
        "\r\n\r\n\r\n\r\n"
        "\\*{33} Start Log File \\*{32}\r\n\r\n"
        "\\*{30}Kelvaro\\*{29}\r\n\r\n"
        "Version 2.0\r\n"
        "Date    [1-9][0-9]?\\\\[1-9][0-9]?\\\\[0-9]{4}\r\n"
        "Time    ([1-9]?[0-9]):([1-5]?[0-9]):([1-5]?[0-9])\r\n\r\n"
        "\\*{25} Step 1 :- Source Files Selection \\*{23}\r\n\r\n");
    // regex_match must cover the whole log, so anything written before or after the header fails
    // the test.
    EXPECT_TRUE(std::regex_match(settings.Log(), header)) << settings.Log();
}

TEST_F(MainWindowTest, BrowseAppendsInOrderAndSkipsListedMissingAndEmptyPaths) {
    const QString a = Archive("a.zip"), b = Archive("b.zip"), c = Archive("C.zip");
    // b comes before a on purpose: the rows must keep the chosen order and not be sorted.
    Browse({b, a});
    const QString missing = QString::fromStdString((settings.Dir() / "gone.zip").string());
    // Of these four paths only the last adds a row: the first is a.zip again in capitals, the
    // second has no file and the third is empty. C.zip therefore becomes row 3, with no gap in the
    // numbers.
    Browse({QString(a).replace("a.zip", "A.ZIP"), missing, QString(), c});

    EXPECT_EQ(Rows(), (QStringList{"1|" + b, "2|" + a, "3|" + c}));
    EXPECT_TRUE(Enabled(*window, 1026));
    EXPECT_TRUE(Enabled(*window, 1002));
    // Two requests were made by now; front() is that of the first Browse.
    const OpenFilesRequest request = prompts.FileRequests().front();
    EXPECT_EQ(request.title, " Open Zip files");
    // ZIP archives first; the documents and packages that are ZIP files second.
    EXPECT_EQ(request.filter.split(";;"),
              QStringList({"zip (*.zip)",
                           "ZIP-based documents (*.docx *.xlsx *.pptx *.odt *.ods *.odp *.epub "
                           "*.jar *.apk *.xpi *.cbz)"}));
    EXPECT_TRUE(request.multipleFiles);
    EXPECT_EQ(request.owner, window.get());
}

// A split set is one archive: whichever of its parts is chosen, and however
// many, it is listed once, under name.zip for a split archive and under its
// first part for a set of volumes.
TEST_F(MainWindowTest, ASplitSetIsListedOnceWhicheverPartsAreChosen) {
    // All the parts exist on disk before the first Browse, so a chosen part can be traced to
    // set.zip or volumes.zip.001 although that file itself was not chosen.
    const QString z01 = Archive("set.z01"), z02 = Archive("set.z02"), zip = Archive("set.zip");
    const QString first = Archive("volumes.zip.001"), second = Archive("volumes.zip.002");
    const QString other = Archive("other.zip");
    // Both parts lead to set.zip, which becomes row 1. The next Browse adds other.zip as row 2,
    // skips set.zip as listed and turns the second volume into volumes.zip.001 as row 3. The last
    // Browse adds nothing.
    Browse({z02, z01});
    Browse({other, zip, second});
    Browse({first, z01});

    EXPECT_EQ(Rows(), (QStringList{"1|" + zip, "2|" + other, "3|" + first}));
}

TEST_F(MainWindowTest, ArchivesNamedOnACommandLineAreListedAndThoseMissingAreNamed) {
    const QString a = Archive("a.zip"), b = Archive("b.zip");
    const QString gone = QString::fromStdString((settings.Dir() / "gone.zip").string());
    const QString lost = QString::fromStdString((settings.Dir() / "lost.zip").string());
    // One message names all the missing files, in the order given, however they are mixed with
    // those that exist.
    Expect("These files were not found:\n" + gone + "\n" + lost, "  Kelvaro",
           MessageIcon::Information, MessageButtons::Ok, Answer::Ok);
    // a is given twice and listed once; the missing files take no row number, so b is row 2.
    window->AddNamedArchives({gone, a, lost, b, a});
    EXPECT_EQ(Rows(), (QStringList{"1|" + a, "2|" + b}));
    window->AddNamedArchives({b});  // listed already: no word
    EXPECT_EQ(Rows().size(), 2);
}

TEST_F(MainWindowTest, BrowseCancelledOrOnlySkippedFilesLeavesTheListEmptyAndClearsDisabled) {
    // An empty answer stands for a cancelled file dialog.
    Browse({});
    Browse({QString::fromStdString((settings.Dir() / "gone.zip").string())});
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_FALSE(Enabled(*window, 1026));
    EXPECT_FALSE(Enabled(*window, 1002));
}

TEST_F(MainWindowTest, MoreThan850ChosenFilesAddNothingAnd850AddThemAll) {
    QStringList files;
    // One file over the limit, 851 in all. The whole choice is refused, not cut down to the first
    // 850.
    for (int i = 0; i < MostFilesPerBrowse + 1; ++i) {
        files.append(Archive("archive" + std::to_string(i) + ".zip"));
    }
    Expect("Cannot select More than 850 Files", kTitle, MessageIcon::Information,
           MessageButtons::Ok, Answer::Ok);
    Browse(files);
    EXPECT_TRUE(Rows().isEmpty());

    files.removeLast();
    // Queued directly and not through Browse(), which would click the button instead of using the
    // menu.
    prompts.ExpectFilesToOpen(files);
    TriggerMenu(MenuCommand::SelectFile);  // the menu's Select File is Browse too
    const QStringList rows = Rows();
    ASSERT_EQ(rows.size(), MostFilesPerBrowse);
    // The literal 850 ties the constant to the number in the message above.
    EXPECT_EQ(rows.last(), "850|" + files.last());
}

TEST_F(MainWindowTest, ClearSelectedAsksAndRenumbersTheRowsBelow) {
    QStringList files;
    for (const char* name : {"1.zip", "2.zip", "3.zip", "4.zip", "5.zip"}) {
        files.append(Archive(name));
    }
    Browse(files);

    Expect("Please select any file to remove", kCaption, MessageIcon::Information,
           MessageButtons::Ok, Answer::Ok);
    // Nothing is selected after Browse, so the click brings the hint and not the question.
    Click(1026);
    // Row indexes count from 0: this is the row numbered 3, files[2].
    SelectRow(2);
    Expect("Do you want to clear the selected file?", kCaption, MessageIcon::Question,
           MessageButtons::YesNo, Answer::No);
    Click(1026);
    EXPECT_EQ(Rows().size(), 5);

    // The selection outlives the No, so the same row is asked about again without selecting it
    // anew.
    Expect("Do you want to clear the selected file?", kCaption, MessageIcon::Question,
           MessageButtons::YesNo, Answer::Yes);
    Click(1026);
    // 4.zip and 5.zip move up from 4 and 5 to 3 and 4, so the numbers stay without a gap.
    EXPECT_EQ(Rows(),
              (QStringList{"1|" + files[0], "2|" + files[1], "3|" + files[3], "4|" + files[4]}));
    EXPECT_TRUE(Enabled(*window, 1026));
}

TEST_F(MainWindowTest, ClearingTheOnlyRowDisablesBothClearButtons) {
    Browse({Archive("only.zip")});
    SelectRow(0);
    Expect("Do you want to clear the selected file?", kCaption, MessageIcon::Question,
           MessageButtons::YesNo, Answer::Yes);
    // With the last row gone the buttons return to their state at the start, as after Clear All.
    Click(1026);
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_FALSE(Enabled(*window, 1026));
    EXPECT_FALSE(Enabled(*window, 1002));
}

TEST_F(MainWindowTest, ClearAllAsksOnlyWhenThereAreRows) {
    // The handler is called directly because the button is disabled on an empty list, and click()
    // on a disabled button does nothing.
    window->OnClearAll();  // empty: no question (the script would fail on one)
    Browse({Archive("a.zip"), Archive("b.zip")});
    Expect("Do you want to clear all files ?", kTitle, MessageIcon::Question, MessageButtons::YesNo,
           Answer::No);
    Click(1002);
    EXPECT_EQ(Rows().size(), 2);
    Expect("Do you want to clear all files ?", kTitle, MessageIcon::Question, MessageButtons::YesNo,
           Answer::Yes);
    Click(1002);
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_FALSE(Enabled(*window, 1002));
    EXPECT_FALSE(Enabled(*window, 1026));
}

TEST_F(MainWindowTest, RepairWithoutRowsLogsTheSettingsAndRefuses) {
    Expect(kNoFiles, kTitle, MessageIcon::Information, MessageButtons::Ok, Answer::Ok);
    Click(1005);
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(window->isVisible());
    // The settings are logged before the refusal, with no file lines under the heading. The log
    // stops at the preview status: the Step 2 block belongs to a run that goes ahead.
    EXPECT_EQ(LogAfterHeader(),
              "Source Files :\r\n______________\r\n\r\n"
              "\r\n\r\nRepair Mode  :      Quick Repair\r\n______________\r\n\r\n"
              "Skip Preview Status :    FALSE\r\n____________________");
}

TEST_F(MainWindowTest, RepairHidesTheWindowHandsOverTheRowsAndShowsItAgain) {
    const QString a = Archive("a.zip"), b = Archive("b.zip");
    Browse({a, b});
    Click(1005);

    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].sources, (QStringList{a, b}));
    EXPECT_EQ(runs[0].totalFileCount, 2);
    // Visibility is taken inside the run and again after Click returns, which shows that the
    // window hides for the run and comes back by itself.
    EXPECT_FALSE(runs[0].mainWindowVisible);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Rows().size(), 2);
    // Rows are logged under their list numbers. The text goes on past the preview status to Step 2
    // and the file count, since this run was not refused.
    const std::string block =
        "Source Files :\r\n______________\r\n\r\n"
        "1-   " +
        a.toStdString() +
        "\r\n"
        "2-   " +
        b.toStdString() +
        "\r\n"
        "\r\n\r\nRepair Mode  :      Quick Repair\r\n______________\r\n\r\n"
        "Skip Preview Status :    FALSE\r\n____________________"
        "\r\n\r\n************************* Step 2 :- Analysis Of "
        "Files*****************************\r\n\r\n"
        "Total Files Count :    2\r\n___________________\r\n\r\n";
    EXPECT_EQ(LogAfterHeader(), block);

    // Back in the main window, a second Repair lists and runs them again.
    Click(1005);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].sources, (QStringList{a, b}));
    // The second run appends the same block, numbered from 1 again; nothing is carried over from
    // the first.
    EXPECT_EQ(LogAfterHeader(), block + block);
}

TEST_F(MainWindowTest, RepairChecksOnlyTheLastRowsArchive) {
    const QString a = Archive("a.zip"), b = Archive("b.zip"), c = Archive("c.zip");
    Browse({a, b, c});
    // The file goes but its row stays, so the list still has three rows when Repair is refused
    // with the text used for an empty list.
    std::filesystem::remove(c.toStdString());
    Expect(kNoFiles, kTitle, MessageIcon::Information, MessageButtons::Ok, Answer::Ok);
    Click(1005);
    EXPECT_TRUE(runs.empty());

    SelectRow(2);
    Expect("Do you want to clear the selected file?", kCaption, MessageIcon::Question,
           MessageButtons::YesNo, Answer::Yes);
    // With c's row gone, b is the last row and its file exists, so the next Repair goes ahead even
    // though a has been deleted by then.
    Click(1026);
    std::filesystem::remove(a.toStdString());  // an earlier row's loss is the run's business
    Click(1005);
    ASSERT_EQ(runs.size(), 1u);
    // The deleted a.zip is still handed over and still counted: the rows are passed on as they
    // stand.
    EXPECT_EQ(runs[0].sources, (QStringList{a, b}));
    EXPECT_EQ(runs[0].totalFileCount, 2);
}

}  // namespace
}  // namespace kelvaro::test
