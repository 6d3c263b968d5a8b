// The main window as a desktop program: options that follow their controls
// however these change, controls named for screen readers, archives given at
// start or dropped on the list, and the log without any installation settings.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <functional>

#include "analysis/run_state.h"
#include "app/calvent_app.h"
#include "controls/application_end.h"
#include "controls/dialog_builder.h"
#include "controls/transparent_static.h"
#include "engine/scan/repair_state.h"
#include "resources/fixed_texts.h"
#include "saving/preview_dialog.h"
#include "tests/app/main_window_fixture.h"

namespace kelvaro::test {
namespace {

// Reaches the program by ways other than mouse and menu: state changes without a click, Qt's
// accessible interfaces, drag and drop events, start arguments and environment variables. The
// names a screen reader gets are compared with the dialog templates, so a control added there is
// covered as well. A drop is simulated in two steps, and the second is sent only when the first
// was accepted. The two tests at the end have no fixture: they set up folders and variables before
// the window exists and clear the variables afterwards.
const std::string kQuickBlock = "\r\n\r\nRepair Mode  :      Quick Repair\r\n______________\r\n";
const std::string kAdvanceBlock =
    "\r\n\r\nRepair Mode  :      Advance  Repair\r\n______________\r\n";

// What a screen reader does to a check box or radio button: its toggle action.
void ToggleAsAScreenReaderDoes(QAbstractButton& button) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    // A failed ASSERT leaves only this function, not the calling test; the checks made there
    // afterwards then fail too.
    ASSERT_NE(accessible, nullptr);
    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // Toggles the button without a clicked signal, which is the difference from Click.
    actions->doAction(QAccessibleActionInterface::toggleAction());
}

QString AccessibleName(QWidget& widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
    // Without an interface the name is empty, so callers fail on a comparison and not on a null
    // pointer.
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

TEST_F(MainWindowTest, OptionsFollowTheirControlsHoweverTheseChange) {
    auto& quick = *window->Control<QRadioButton>(1039);
    auto& advance = *window->Control<QRadioButton>(1040);
    auto& skip = *window->Control<QCheckBox>(1004);
    // None of these emits clicked, only toggled. An option tied to clicks alone would keep its old
    // value here.
    const std::vector<std::pair<const char*, std::function<void(QAbstractButton&)>>> ways{
        {"accessibility action", ToggleAsAScreenReaderDoes},
        {"toggle", [](QAbstractButton& button) { button.toggle(); }},
        {"setChecked", [](QAbstractButton& button) { button.setChecked(!button.isChecked()); }},
    };
    std::string expectedLog;
    for (const auto& [way, change] : ways) {
        SCOPED_TRACE(way);
        // Advance has to come first: a round ends with Quick checked, and toggling the checked
        // button of an exclusive pair changes nothing.
        change(advance);
        EXPECT_TRUE(advance.isChecked());
        EXPECT_EQ(CurrentRepairMode(), RepairMode::Advance);
        change(quick);
        EXPECT_FALSE(advance.isChecked());
        EXPECT_EQ(CurrentRepairMode(), RepairMode::Quick);
        // The log is not emptied between the rounds, so the expected text grows by two blocks each
        // time, to six after the third way.
        expectedLog += kAdvanceBlock + kQuickBlock;
        EXPECT_EQ(LogAfterHeader(), expectedLog);

        change(skip);
        EXPECT_TRUE(SkipPreview());
        change(skip);
        EXPECT_FALSE(SkipPreview());
    }

    // Chosen without a click, the mode still reaches the run.
    ToggleAsAScreenReaderDoes(advance);
    ToggleAsAScreenReaderDoes(skip);
    Browse({Archive("a.zip")});
    Click(1005);
    ASSERT_EQ(runs.size(), 1u);
    // The mode and the skip status must follow each other with one blank line between them. A mode
    // block followed by another mode block does not match.
    EXPECT_NE(LogAfterHeader().find("Repair Mode  :      Advance  Repair\r\n______________\r\n\r\n"
                                    "Skip Preview Status :    TRUE"),
              std::string::npos);
}

TEST_F(MainWindowTest, EveryControlOfEveryDialogIsNamedForScreenReaders) {
    // The controls as the program builds them, the two lists included: the
    // preview puts a list of its own in place of its template's.
    CPreview preview;
    const auto dialogOf = [&](int dialogId) -> std::unique_ptr<CSkinnedDialog> {
        // The fixture's window and the preview above stand for these two, so nothing is built for
        // them; the other templates get a plain dialog.
        if (dialogId == DialogId::Main || dialogId == DialogId::Preview) return nullptr;
        return std::make_unique<CSkinnedDialog>(dialogId);
    };
    for (const DialogTemplate& dialogTemplate : AllDialogTemplates()) {
        // Owns the dialog for this round, because the reference below may point to it.
        const auto built = dialogOf(dialogTemplate.id);
        const CSkinnedDialog& dialog = dialogTemplate.id == DialogId::Main      ? *window
                                       : dialogTemplate.id == DialogId::Preview ? preview
                                                                                : *built;
        for (const ControlTemplate& control : dialogTemplate.controls) {
            // Hidden controls, frames and static controls with neither text nor label give a
            // screen reader nothing to say, so no name is asked of them.
            const bool showsNothing = (control.style & ControlStyle::Hidden) ||
                                      control.kind == ControlKind::Frame ||
                                      (control.text.empty() && control.label.empty() &&
                                       control.kind == ControlKind::Static);
            if (control.id == NoControlId || showsNothing) continue;
            SCOPED_TRACE(std::to_string(dialogTemplate.id) + "/" + std::to_string(control.id));
            QWidget* widget = dialog.Control(control.id);
            ASSERT_NE(widget, nullptr);
            // A label that carries a value must not be named after its caption, or the value
            // itself would go unheard. The text is set first because the name is taken from it.
            if (auto* value = qobject_cast<QLabel*>(widget); value && !control.label.empty()) {
                // A value is heard as itself, with what it is as its description.
                value->setText(QStringLiteral("/tmp/a.zip"));
                EXPECT_EQ(AccessibleName(*widget), "/tmp/a.zip");
                EXPECT_EQ(QAccessible::queryAccessibleInterface(widget)->text(
                              QAccessible::Description),
                          SpokenName(control.label));
                continue;
            }
            const QString name = AccessibleName(*widget);
            EXPECT_FALSE(name.isEmpty());
            if (!control.label.empty()) {
                // A label in the template decides the name. Without one, any name that is not
                // empty will do.
                EXPECT_EQ(name, SpokenName(control.label));
            }
        }
    }
    EXPECT_EQ(AccessibleName(*window->Control(1004)), "Skip Perview");
    EXPECT_EQ(AccessibleName(*window->Control(1000)), "Select File(s)");
    // The id 1000 is used in both windows, and yet each list must have its own name.
    EXPECT_EQ(AccessibleName(*preview.Control(1000)), "Preview");
    const CSkinnedDialog completion(DialogId::ViewLog);
    EXPECT_EQ(AccessibleName(*completion.Control(1025)), "View Log File");
}

// The accessible interfaces related to `widget` as `relation`.
std::vector<QObject*> Related(QWidget& widget, QAccessible::Relation relation) {
    std::vector<QObject*> related;
    for (const auto& [other, how] :
         QAccessible::queryAccessibleInterface(&widget)->relations(relation)) {
        // Objects are returned and not interfaces, so that the result can be compared with widget
        // pointers.
        related.push_back(other->object());
    }
    return related;
}

TEST_F(MainWindowTest, AValueIsHeardAsItsTextLabelledByItsCaptionAndFollowsItsChanges) {
    CPreview preview;
    auto* path = preview.Control<CTransparentStatic>(1037);
    auto* caption = preview.Control<QLabel>(1044);
    const std::vector<QObject*> labels = Related(*path, QAccessible::Label);
    EXPECT_EQ(labels, std::vector<QObject*>{caption});
    // The link is checked from both ends, since a screen reader may start at the value or at the
    // caption.
    EXPECT_EQ(Related(*caption, QAccessible::Labelled), std::vector<QObject*>{path});
    EXPECT_EQ(AccessibleName(*caption), "Source File Path    :");

    path->SetWindowText(QStringLiteral("/home/user/b.zip"));
    // The interface was already queried before the text changed, so this shows that the name is
    // not held from the first query.
    EXPECT_EQ(AccessibleName(*path), "/home/user/b.zip");
}

// The caller owns the result. The files are passed as local file URLs, the form in which file
// managers hand them over.
QMimeData* Dragged(const QStringList& files) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& file : files) urls.append(QUrl::fromLocalFile(file));
    data->setUrls(urls);
    return data;
}

// Drags `files` onto the list and drops them there when the list takes them.
bool DropOnList(CCalventDlg& window, const QStringList& files) {
    // In a scrolling widget such as the table the viewport receives the drag events, not the table
    // itself.
    QWidget* target = window.Control<QTableWidget>(1000)->viewport();
    // The events only point to this data and do not own it, so it has to live until the drop has
    // been sent.
    std::unique_ptr<QMimeData> data(Dragged(files));
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // As in a real drag, no drop follows when the list refuses the files on entry.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // Lets work that the drop has queued run before the caller looks at the rows.
    QApplication::processEvents();
    return drop.isAccepted();
}

TEST_F(MainWindowTest, ZipFilesDroppedOnTheListAreAddedAsBrowseAddsThem) {
    const QString a = Archive("a.zip");
    const QString b = Archive("B.ZIP");
    const QString text = Archive("notes.txt");
    const QString gone = QString::fromStdString((settings.Dir() / "gone.zip").string());
    Browse({a});

    EXPECT_FALSE(DropOnList(*window, {text}));
    // One usable file is enough for the drop to be taken. Of the four only B.ZIP adds a row: the
    // text file, the first archive's path in capitals and the missing file are left out.
    EXPECT_TRUE(DropOnList(*window, {text, b, a.toUpper(), gone}));
    EXPECT_EQ(Rows(), (QStringList{"1|" + a, "2|" + b}));

    // More than a Browse may choose: nothing of the drop is added.
    Expect("Cannot select More than 850 Files", " Kelvaro", MessageIcon::Information,
           MessageButtons::Ok, Answer::Ok);
    // All 851 entries are the same path. The message still appears, so the limit of 850 applies to
    // the files dropped, before repeated ones are sorted out.
    EXPECT_TRUE(DropOnList(*window, QStringList(851, Archive("c.zip"))));
    EXPECT_EQ(Rows().size(), 2);
}

// Documents and packages that are ZIP files are repaired as archives are: a
// drop takes every kind the second Browse filter offers, in any case, and
// nothing that only resembles one.
TEST_F(MainWindowTest, ZipBasedDocumentsDroppedOnTheListAreAddedAsArchivesAre) {
    const QStringList documents = {
        Archive("report.docx"), Archive("sheet.xlsx"), Archive("slides.pptx"),
        Archive("letter.odt"),  Archive("table.ods"),  Archive("talk.odp"),
        Archive("BOOK.EPUB"),   Archive("tool.jar"),   Archive("app.apk"),
        Archive("addon.xpi"),   Archive("comic.cbz")};
    // An older document type, a name without a dot, and an ending that is not the last one: each
    // only looks like an accepted kind.
    const QStringList others = {Archive("old.doc"), Archive("docx"), Archive("book.epub.txt")};

    EXPECT_FALSE(DropOnList(*window, others));
    EXPECT_TRUE(DropOnList(*window, others + documents));
    QStringList expected;
    for (int i = 0; i < documents.size(); ++i)
        expected.append(QString::number(i + 1) + "|" + documents[i]);
    // The three refused files come first in the drop but use up no number: the eleven documents
    // are rows 1 to 11, in the order dropped.
    EXPECT_EQ(Rows(), expected);
}

// The real start-up sequence, with the archives a file manager passes.
TEST(StartUpTest, ArchivesGivenAtStartAreListedAsBrowseListsThem) {
    InstalledSettings settings;
    ScriptedPrompts prompts;
    RecordingShell shell;
    // Keeps what the start-up does in the runtime folder apart from the session of the user
    // running the test.
    setenv("XDG_RUNTIME_DIR", (settings.Dir() / "run").c_str(), 1);
    std::filesystem::create_directories(settings.Dir() / "run");
    const auto savedSkinFolder = SkinFolder();
    // Two letters are enough as content, because the archives are only listed here and not
    // repaired.
    const QString a = QString::fromStdString(settings.Dir().Write("a.zip", "PK").string());
    const QString b = QString::fromStdString(settings.Dir().Write("b b.zip", "PK").string());
    const QString missing = QString::fromStdString((settings.Dir() / "missing.zip").string());

    prompts.ExpectQuestion({"These files were not found:\n" + missing, "  Kelvaro",
                            MessageIcon::Information, MessageButtons::Ok, Answer::Ok});
    QStringList listed;
    QTimer poll;
    // Start returns only after the application has ended, so the window has to be examined from a
    // timer inside its event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        CCalventDlg* main = MainWindow();
        // The early ticks may find no window, a hidden one or an empty list; each of these just
        // waits for the next tick, 50 ms later.
        if (!main || !main->isVisible() || main->SourceFiles().RowCount() == 0) return;
        // Copied before the ending, because the window is not to be relied on once Start has
        // returned.
        listed = main->SourceFiles().Paths();
        EndApplication();
    });
    poll.start(50);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "the main window never listed the archives";
        EndApplication();
    });
    watchdog.start(20'000);
    ResetApplicationEnding();
    // Five arguments give two rows: the switch is neither listed nor reported, the missing file is
    // named in the message, and the second mention of the first archive is dropped.
    EXPECT_EQ(CCalventApp().Start({a, "/Embedding", missing, b, a}), 0);
    ResetApplicationEnding();
    SetSkinFolder(savedSkinFolder);
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(listed, (QStringList{a, b}));
}

// Without MORVE.conf the log goes to the user's data folder, where View Log finds it.
TEST(UserDataFolderTest, WithoutSettingsTheLogLivesInTheUsersDataFolder) {
    const TempDir dir;
    // Neither configuration folder is ever created, so no settings can be found, not even those of
    // the user running the test.
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (dir / "none").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ScriptedPrompts prompts;
    RecordingShell shell;
    {
        CCalventDlg window("", StartupSplash::Skip, [] {});
        window.show();
        window.OnViewLog();
    }
    // The program has to create these folders itself; the test makes only the temporary one above
    // them.
    const auto log = dir / "data" / "Kelvaro" / "Activity Log.txt";
    ASSERT_TRUE(std::filesystem::exists(log));
    EXPECT_NE(ReadFile(log).find("Start Log File"), std::string::npos);
    EXPECT_EQ(shell.Opened(), QStringList{QString::fromStdString(log.string())});
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CONFIG_DIRS");
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace kelvaro::test
