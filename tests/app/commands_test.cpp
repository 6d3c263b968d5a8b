// The main window's options, log, help and About commands, and its ways out.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "analysis/run_state.h"
#include "app/about_dlg.h"
#include "app/menu_bar_builder.h"
#include "controls/application_end.h"
#include "controls/url_link_button.h"
#include "engine/scan/repair_state.h"
#include "platform/settings.h"
#include "resources/fixed_texts.h"
#include "resources/menu_template.h"
#include "saving/main_window_commands.h"
#include "tests/app/main_window_fixture.h"

// Acts run from 1 ms timers, not singleShot(0): Qt posts a zero timeout as an
// event, and a modal wait nested in a posted call can miss the events it waits for.
namespace kelvaro::test {
namespace {

// Drives live windows by control id, menu command or key, then checks what is left behind:
// options, log text, table rows and what the shell was asked to open. A question is scripted in
// the fixture's prompts before the act that raises it, because it is asked while that act is still
// running. Tests that enter a modal loop queue their act on a timer first, since nothing after the
// call runs until the loop ends. The application-ending state and the skin folder outlive a
// window, so the tests that change them put them back.
const QString kTitle = QStringLiteral(" Kelvaro");
// Differs from kTitle only by a second leading space. The exit menu and the close box ask under
// kTitle, Esc and clearing the log under kCaption, so the two must not be merged.
const QString kCaption = QStringLiteral("  Kelvaro");
const std::string kQuickBlock = "\r\n\r\nRepair Mode  :      Quick Repair\r\n______________\r\n";
const std::string kAdvanceBlock =
    "\r\n\r\nRepair Mode  :      Advance  Repair\r\n______________\r\n";

// Reads the button itself, not the stored option, so that a test can show that both moved
// together.
bool Checked(const CCalventDlg& window, int id) {
    return window.Control<QAbstractButton>(id)->isChecked();
}

// Ends a modal loop that a test starts, should the code under test never end it.
class Watchdog {
  public:
    // The timer is a member, so it stops when the watchdog leaves its scope, and a loop that ends
    // in time is not disturbed. The dialog is the context of the connection, which therefore ends
    // with the dialog.
    explicit Watchdog(QDialog& dialog) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, &dialog, [&dialog] {
            ADD_FAILURE() << "the window did not end; the watchdog ended it";
            // The qualified call goes past any override of done in the dialog's own class, so no
            // question can hold up the ending. The result -1 is neither Accepted (1) nor Rejected
            // (0).
            dialog.QDialog::done(-1);
        });
        // The 10 seconds are noticed only while events are processed: this ends a modal loop, not
        // a call that blocks without one.
        timer_.start(10'000);
    }

  private:
    QTimer timer_;
};

TEST_F(MainWindowTest, RepairModeFromTheRadioButtonsLogsEveryClick) {
    Click(1040);
    // A second click leaves a checked radio button checked, yet it is logged again: two Advance
    // blocks stand before the Quick one.
    Click(1040);
    EXPECT_EQ(CurrentRepairMode(), RepairMode::Advance);
    Click(1039);
    EXPECT_EQ(CurrentRepairMode(), RepairMode::Quick);
    EXPECT_FALSE(Checked(*window, 1040));
    EXPECT_EQ(LogAfterHeader(), kAdvanceBlock + kAdvanceBlock + kQuickBlock);
}

TEST_F(MainWindowTest, RepairModeFromTheMenuSetsTheRadioButtonsAndTheNextRepairLogsIt) {
    TriggerMenu(MenuCommand::AdvanceRepair);
    EXPECT_TRUE(Checked(*window, 1040));
    EXPECT_FALSE(Checked(*window, 1039));
    EXPECT_EQ(CurrentRepairMode(), RepairMode::Advance);
    EXPECT_EQ(LogAfterHeader(), kAdvanceBlock);

    // The list is still empty, so the click on Repair below leads to this message instead of a
    // run.
    prompts.ExpectQuestion({"No files selected, Kindly select a file", kTitle,
                            MessageIcon::Information, MessageButtons::Ok, Answer::Ok});
    Click(1005);
    EXPECT_NE(LogAfterHeader().find("Repair Mode  :      Advance  Repair\r\n"), std::string::npos);

    TriggerMenu(MenuCommand::QuickRepair);
    EXPECT_TRUE(Checked(*window, 1039));
    EXPECT_FALSE(Checked(*window, 1040));
    EXPECT_EQ(CurrentRepairMode(), RepairMode::Quick);
}

TEST_F(MainWindowTest, SkipPreviewFollowsTheBoxAndTheMenuTogglesBothWithoutLogging) {
    // Two triggers take the flag and the box from off to on and back, and the log has gained
    // nothing by then.
    TriggerMenu(MenuCommand::SkipPreview);
    EXPECT_TRUE(SkipPreview());
    EXPECT_TRUE(Checked(*window, 1004));
    TriggerMenu(MenuCommand::SkipPreview);
    EXPECT_FALSE(SkipPreview());
    EXPECT_FALSE(Checked(*window, 1004));
    EXPECT_EQ(LogAfterHeader(), "");

    Click(1004);
    EXPECT_TRUE(SkipPreview());
    // Repair needs a row in the list to get past the message about no selected files and on to the
    // skip status in the log.
    Browse({Archive("a.zip")});
    Click(1005);
    EXPECT_NE(LogAfterHeader().find("Skip Preview Status :    TRUE\r\n"), std::string::npos);
}

TEST_F(MainWindowTest, SalvageDamagedDataIsKeptInTheSettingsAndShownByTheNextWindow) {
    QAction* item = FindMenuCommand(*window, MenuCommand::SalvageDamagedData);
    ASSERT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    TriggerMenu(MenuCommand::SalvageDamagedData);
    EXPECT_EQ(platform::ReadSetting(platform::Salvage), "1");
    EXPECT_EQ(platform::ReadSetting(platform::FilePath), settings.InstallFolder().string())
        << "the installation's values stay";

    // Built on the same folder while the first window still exists. Its item was never triggered,
    // so the check mark can only come from the stored setting.
    CCalventDlg next(settings.InstallFolder().string(), StartupSplash::Skip, [] {});
    next.show();
    EXPECT_TRUE(FindMenuCommand(next, MenuCommand::SalvageDamagedData)->isChecked());
    TriggerMenu(MenuCommand::SalvageDamagedData);
    EXPECT_EQ(platform::ReadSetting(platform::Salvage), "0");
}

TEST_F(MainWindowTest, CtrlOBrowsesAndEveryMenuHasItsMnemonic) {
    const QString a = Archive("a.zip");
    prompts.ExpectFilesToOpen({a});
    // Sent to the window handle and not to a widget, so that the key travels as one from the
    // platform does, shortcuts included.
    QTest::keyClick(window->windowHandle(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(Rows(), QStringList{"1|" + a});
    for (QAction* menu : window->findChild<QMenuBar*>()->actions()) {
        EXPECT_TRUE(menu->text().contains('&')) << menu->text().toStdString();
        // An action without text, such as a plain separator, would fail here as well. Only the
        // items directly in each menu are looked at, not those of a submenu.
        for (QAction* item : menu->menu()->actions()) {
            EXPECT_TRUE(item->text().contains('&')) << item->text().toStdString();
        }
    }
}

TEST_F(MainWindowTest, ViewLogOpensTheLogInTheKeptFilePathOrSaysThatNothingCould) {
    const QString log =
        QString::fromStdString((settings.InstallFolder() / "Activity Log.txt").string());
    TriggerMenu(MenuCommand::ViewLog);
    EXPECT_EQ(shell.Opened(), QStringList{log});

    // The failed start must be told to the user with the full path of the log, not passed over in
    // silence.
    shell.SetOpenSucceeds(false);
    Expect("No program could be started to show " + log, "  Kelvaro", MessageIcon::Information,
           MessageButtons::Ok, Answer::Ok);
    TriggerMenu(MenuCommand::ViewLog);
}

TEST_F(MainWindowTest, ClearLogAnsweredNoKeepsTheLogAndYesLeavesOneLineBreak) {
    const std::string before = settings.Log();
    prompts.ExpectQuestion({"Do you want to clear Log File?", kCaption, MessageIcon::Question,
                            MessageButtons::YesNo, Answer::No});
    TriggerMenu(MenuCommand::ClearLog);
    EXPECT_EQ(settings.Log(), before);

    prompts.ExpectQuestion({"Do you want to clear Log File?", kCaption, MessageIcon::Question,
                            MessageButtons::YesNo, Answer::Yes});
    TriggerMenu(MenuCommand::ClearLog);
    // Clearing removes the header too, so the whole log is compared here and not the part after
    // the header.
    EXPECT_EQ(settings.Log(), "\r\n");
    Click(1039);
    // New entries are appended to the remaining line break: with the two that open the block,
    // three line breaks now stand before the mode.
    EXPECT_EQ(settings.Log(), "\r\n" + kQuickBlock);
}

TEST_F(MainWindowTest, HelpOpensTheManualOnceFromTheMenuAndF1AndNothingWithoutIt) {
    const auto savedSkinFolder = SkinFolder();
    // Points into the temporary folder, so that a manual installed on the machine running the test
    // cannot be found.
    SetSkinFolder(settings.Dir() / "share" / "Kelvaro");
    TriggerMenu(MenuCommand::Contents);
    // Neither folder holds a manual yet. The command then opens nothing and asks nothing, as no
    // question is scripted.
    EXPECT_TRUE(shell.Opened().isEmpty());

    // The manual installed beside the skins, until the FilePath folder has its own.
    const QString installed = QString::fromStdString(
        settings.Dir()
            .Write("share/Kelvaro/help/index.html", "<title>Help - Kelvaro</title>")
            .string());
    QTest::keyClick(window->Control<QWidget>(1000), Qt::Key_F1);
    EXPECT_EQ(shell.Opened(), QStringList{installed});
    // While the shell reports the manual as still open, neither the menu nor F1 opens it again, so
    // the count stays at 1.
    shell.SetStillOpen(installed, true);
    TriggerMenu(MenuCommand::Contents);
    QTest::keyClick(window->Control<QWidget>(1000), Qt::Key_F1);
    EXPECT_EQ(shell.Opened().size(), 1);

    const QString own = QString::fromStdString(
        settings.Dir().Write("install/help/index.html", "<title>Help - Kelvaro</title>").string());
    // The manual in the install folder now takes precedence. It opens although the other one is
    // still open, because that state is kept for each path.
    TriggerMenu(MenuCommand::Contents);
    EXPECT_EQ(shell.Opened(), (QStringList{installed, own}));

    // Were this manual taken as still open, F1 would not try to open it and the message below
    // would not appear.
    shell.SetStillOpen(own, false);
    shell.SetOpenSucceeds(false);
    Expect("No program could be started to show " + own, "  Kelvaro", MessageIcon::Information,
           MessageButtons::Ok, Answer::Ok);
    QTest::keyClick(window->Control<QWidget>(1000), Qt::Key_F1);
    SetSkinFolder(savedSkinFolder);
}

TEST_F(MainWindowTest, AboutUsFromTheMenuAndFromThePreviewRunsTheAboutDialog) {
    const std::vector<std::function<void()>> ways{
        [&] { TriggerMenu(MenuCommand::AboutUs); },
        [] { CurrentMainWindowCommands().aboutUs(); },
    };
    for (const auto& openAbout : ways) {
        CAboutDlg* shown = nullptr;
        // Queued before openAbout, which does not return until the dialog has ended; the click
        // therefore has to come from inside the dialog's own loop.
        QTimer::singleShot(1, [&] {
            shown = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            shown->Control<QPushButton>(1031)->click();
        });
        Watchdog watchdog(*window);
        openAbout();
        // The dialog has ended by now, so the pointer is only compared with null and not followed.
        EXPECT_NE(shown, nullptr);
        EXPECT_TRUE(window->isVisible());
    }
}

// One way out paired with one answer: act starts it, question and caption are the texts it has to
// ask with, and ends says whether the modal loop must finish because of it.
struct ExitCase {
    const char* name;
    std::function<void(CCalventDlg&)> act;
    QString question;
    QString caption;
    Answer answer;
    bool ends;
};

// Every case gets a fixture, and so a window, of its own; a window ended by one case cannot affect
// the next.
class ExitPathTest : public MainWindowTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitPathTest, EndsTheWindowOnlyWhenAnsweredYes) {
    const ExitCase& exit = GetParam();
    ResetApplicationEnding();
    prompts.ExpectQuestion(
        {exit.question, exit.caption, MessageIcon::Question, MessageButtons::YesNo, exit.answer});
    QTimer::singleShot(1, window.get(), [&] { exit.act(*window); });
    // Comes well after the act at 1 ms. After Yes the window is already hidden and this does
    // nothing; after No it ends the loop with -2, so that RunModal can return.
    QTimer::singleShot(200, window.get(), [&] {
        if (window->isVisible()) window->QDialog::done(-2);  // still open: as it should when No
    });
    Watchdog watchdog(*window);
    const int result = window->RunModal();
    // -2 comes only from the timer above. For a Yes case the result is another value and ends is
    // true; for a No case it is -2 and ends is false.
    EXPECT_EQ(result != -2, exit.ends);
    // Holds for both answers: Repair must not stay disabled once the question has been answered.
    EXPECT_TRUE(window->Control<QWidget>(1005)->isEnabled());
    ResetApplicationEnding();
}

// The key goes to the list, as it does for a user working there, and still has to lead to the
// window's exit question.
void Escape(CCalventDlg& window) {
    QTest::keyClick(window.Control<QWidget>(1000), Qt::Key_Escape);
}
void CloseBox(CCalventDlg& window) {
    window.close();
}
void ExitMenu(CCalventDlg& window) {
    FindMenuCommand(window, MenuCommand::Exit)->trigger();
}

const QString kExit = QStringLiteral("Do you want to exit?");
// Has a space before and after the question mark, unlike kExit, so the texts also tell which way
// out asked.
const QString kEscExit = QStringLiteral("Do you want to exit ? ");

// Each way out runs once with Yes and once with No. The name becomes part of the test's name, so
// it must be unique here and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, ExitPathTest,
    ::testing::Values(ExitCase{"ExitMenuYes", ExitMenu, kExit, kTitle, Answer::Yes, true},
                      ExitCase{"ExitMenuNo", ExitMenu, kExit, kTitle, Answer::No, false},
                      ExitCase{"CloseBoxYes", CloseBox, kExit, kTitle, Answer::Yes, true},
                      ExitCase{"CloseBoxNo", CloseBox, kExit, kTitle, Answer::No, false},
                      ExitCase{"EscYes", Escape, kEscExit, kCaption, Answer::Yes, true},
                      ExitCase{"EscNo", Escape, kEscExit, kCaption, Answer::No, false}),
    [](const ::testing::TestParamInfo<ExitCase>& exitCase) { return exitCase.param.name; });

// Checks the Repair button at the moment the close question is asked.
class ObservingPrompts final : public Prompts {
  public:
    explicit ObservingPrompts(std::function<void()> observe) : observe_(std::move(observe)) {
        InstallPrompts(this);
    }
    // Leaves no prompts installed, not the earlier ones, so a test has to install the fixture's
    // again afterwards.
    ~ObservingPrompts() override { InstallPrompts(nullptr); }
    Answer ask(const QString&, const QString&, MessageIcon, MessageButtons) override {
        // Runs before the answer is given, while the window is still waiting inside its close
        // handling. The No that follows keeps the window open.
        observe_();
        return Answer::No;
    }
    QStringList chooseFilesToOpen(const OpenFilesRequest&) override { return {}; }
    std::optional<QString> chooseFolder(const FolderRequest&) override { return {}; }

  private:
    std::function<void()> observe_;
};

TEST_F(MainWindowTest, RepairIsDisabledWhileTheCloseQuestionIsAsked) {
    // Starts as true, so the test also fails when the question is never asked.
    bool enabledDuringQuestion = true;
    {
        ObservingPrompts observing(
            [&] { enabledDuringQuestion = window->Control<QWidget>(1005)->isEnabled(); });
        window->close();
    }
    InstallPrompts(&prompts);
    EXPECT_FALSE(enabledDuringQuestion);
    EXPECT_TRUE(window->Control<QWidget>(1005)->isEnabled());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, EnterOnTheListAcceptsWithoutAQuestionAndOnAButtonPressesIt) {
    // A single Browse is answered with no files. It comes from Return on the button, which must
    // not end the window.
    prompts.ExpectFilesToOpen({});
    QTimer::singleShot(1, window.get(), [&] {
        auto* browse = window->Control<QPushButton>(1001);
        browse->setFocus();
        QTest::keyClick(browse, Qt::Key_Return);
        auto* list = window->Control<QWidget>(1000);
        list->setFocus();
        // No question is scripted for this key: on the list it ends the loop with Accepted at
        // once, unlike Esc, which asks first.
        QTest::keyClick(list, Qt::Key_Return);
    });
    Watchdog watchdog(*window);
    EXPECT_EQ(window->RunModal(), QDialog::Accepted);
    EXPECT_EQ(prompts.FileRequests().size(), 1u);
}

TEST_F(MainWindowTest, EndingDuringARepairRunLeavesTheWindowHidden) {
    ResetApplicationEnding();
    Browse({Archive("a.zip")});
    // Ends the application in the middle of the run, while the click on Repair has not yet
    // returned. What follows the run must then not show the window again.
    duringRun = [] { EndApplication(); };
    QTimer::singleShot(1, window.get(), [&] { Click(1005); });
    Watchdog watchdog(*window);
    EXPECT_EQ(window->RunModal(), QDialog::Rejected);
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_FALSE(window->isVisible());
    ResetApplicationEnding();
}

TEST(AboutDialogTest, EachLinkOpensItsAddressAndTurnsVisitedOnItsOwnUntilTheNextOpening) {
    RecordingShell shell;
    {
        CAboutDlg about;
        about.show();
        EXPECT_EQ(about.windowTitle(), "About Kelvaro");
        about.Control<CURLLinkButton>(1027)->click();
        EXPECT_TRUE(about.Control<CURLLinkButton>(1027)->IsVisited());
        EXPECT_FALSE(about.Control<CURLLinkButton>(1028)->IsVisited());
        EXPECT_FALSE(about.Control<CURLLinkButton>(1029)->IsVisited());
        about.Control<CURLLinkButton>(1028)->click();
        about.Control<CURLLinkButton>(1029)->click();
        // The two mail links are opened with their scheme, while the buttons checked below show
        // the address without it.
        EXPECT_EQ(shell.Opened(), (QStringList{"www.example.com", "mailto:sales@example.com",
                                               "mailto:support@example.com"}));
        EXPECT_EQ(about.Control<CURLLinkButton>(1027)->text(), "www.example.com");
        EXPECT_EQ(about.Control<CURLLinkButton>(1028)->text(), "sales@example.com");
        EXPECT_EQ(about.Control<CURLLinkButton>(1029)->text(), "support@example.com");
    }
    // The first dialog is gone, so this one shows that the visited state is kept in the dialog and
    // not beyond it.
    CAboutDlg again;
    for (int id : {1027, 1028, 1029}) {
        EXPECT_FALSE(again.Control<CURLLinkButton>(id)->IsVisited()) << id;
    }
}

TEST(AboutDialogTest, OkAndEscCloseItWithoutOpeningAnything) {
    RecordingShell shell;
    CAboutDlg about;
    // The same dialog object is run twice, first ended by OK and then by Esc, so it must also work
    // when opened again.
    for (const bool useEsc : {false, true}) {
        QTimer::singleShot(1, &about, [&] {
            if (useEsc) {
                QTest::keyClick(&about, Qt::Key_Escape);
            } else {
                about.Control<QPushButton>(1031)->click();
            }
        });
        QTimer::singleShot(5000, &about, [&] { about.QDialog::done(-1); });
        // OK gives Rejected just as Esc does. The fallback timer would give -1 and so fail this
        // check.
        EXPECT_EQ(about.exec(), QDialog::Rejected) << useEsc;
    }
    EXPECT_TRUE(shell.Opened().isEmpty());
}

}  // namespace
}  // namespace kelvaro::test
