/*
 * Shows the archives of a run one at a time with the entries found in each, and starts the saves.
 * Start-up disables the buttons and leaves the first analysis to a timer. Moving to another
 * archive goes through ShowArchive, SetNavigationButtons and RunAnalysis, which blocks until the
 * analysis is over and then enables what its result allows. With Skip Preview on, no analysis runs
 * here. A save either runs on top of the preview, or is left in handedOverSave_ while the dialog
 * closes with Accepted.
 */
#include "saving/preview_dialog.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <array>
#include <ctime>

#include "analysis/activity_log.h"
#include "analysis/archive_facades.h"
#include "analysis/entry_row.h"
#include "analysis/interface_call.h"
#include "analysis/progress_bar_dialog.h"
#include "analysis/run_state.h"
#include "controls/application_end.h"
#include "controls/menu_action.h"
#include "controls/prompts.h"
#include "controls/transparent_static.h"
#include "resources/fixed_texts.h"
#include "platform/settings.h"
#include "resources/menu_template.h"
#include "saving/destination_choice.h"
#include "saving/file_save_dialog.h"
#include "saving/main_window_commands.h"

namespace kelvaro {
namespace {

namespace Id {
constexpr int List = 1000;
constexpr int FileNumber = 1012;
constexpr int BackFile = 1013;
constexpr int NextFile = 1014;
constexpr int Back = 1015;
constexpr int SaveAll = 1016;
constexpr int SaveCurrentFile = 1017;
constexpr int FileCount = 1033;
constexpr int SourcePath = 1037;
constexpr int ListedCount = 1043;
constexpr int SourcePathLabel = 1044;
constexpr int ListedCountLabel = 1045;
}  // namespace Id

// Pixel widths in the column order of EntryRowModel: 200 for File Name, 100 for CRC 32.
constexpr std::array kColumnWidths{200, 135, 125, 115, 100, 100};
constexpr int kModifiedTimeColumn = 4;

// The width of the longest time a row can show (the month names differ in
// length), with the cell's margins.
int WidestTime(const QTableView& list) {
    int widest = 0;
    for (int month = 0; month < 12; ++month) {
        std::tm day{};
        day.tm_year = 2000 - 1900;
        day.tm_mon = month;
        // Every month has a 28th, and both the day and hour 12 take two digits. The -1 below lets
        // mktime work out summer time itself, so the hour is not shifted.
        day.tm_mday = 28;
        day.tm_hour = 12;
        day.tm_isdst = -1;
        const QString text = QString::fromStdString(TimeText(std::mktime(&day)));
        widest = std::max(widest, list.fontMetrics().horizontalAdvance(text));
    }
    constexpr int kCellMargins = 16;
    // A longest time of 120 pixels gives 136, which then replaces the column's listed 100.
    return widest + kCellMargins;
}

CPreview* currentPreview = nullptr;

void RunCommand(const std::function<void()>& command) {
    // Calling an empty std::function throws, and an installed set may leave handlers empty.
    if (command) command();
}

}  // namespace

CPreview* CurrentPreview() {
    return currentPreview;
}

// The order of the first three calls matters. The new list must exist before BuildMenu moves the
// controls down, and the input filter goes only onto the children that exist when it is installed.
CPreview::CPreview(QWidget* parent) : CSkinnedDialog(DialogId::Preview, parent) {
    ReplaceListControl();
    BuildMenu();
    InstallInputFilter();
    const auto connectButton = [this](int id, void (CPreview::*handler)()) {
        connect(Control<QPushButton>(id), &QPushButton::clicked, this, handler);
    };
    connectButton(Id::BackFile, &CPreview::OnBackFile);
    connectButton(Id::NextFile, &CPreview::OnNextFile);
    connectButton(Id::Back, &CPreview::OnBack);
    connectButton(Id::SaveAll, &CPreview::OnSaveAll);
    connectButton(Id::SaveCurrentFile, &CPreview::OnSaveCurrentFile);
    // No button is the default, and a focused one does not take Enter either:
    // Enter must never move to another archive or start a save.
    for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
}

CPreview::~CPreview() {
    // The test keeps a preview that goes away late from clearing the pointer to a newer one.
    if (currentPreview == this) currentPreview = nullptr;
}

// The template's list control holds its own items; the entry list is a view
// over a model instead, which only ever touches the rows on screen.
void CPreview::ReplaceListControl() {
    QWidget* templateList = Control(Id::List);
    list_ = new QTableView(this);
    list_->setGeometry(templateList->geometry());
    // The view takes over place, stacking position, id and accessible name, all of which must be
    // read before the template control is deleted.
    list_->stackUnder(templateList);
    list_->setObjectName(QString::number(Id::List));
    list_->setAccessibleName(templateList->accessibleName());
    // Deleted at once rather than later, so the child searches in BuildMenu and InstallInputFilter
    // no longer find it.
    delete templateList;
    list_->setModel(&model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->setWordWrap(false);
    list_->setCornerButtonEnabled(false);
    list_->verticalHeader()->hide();
    // Rows of one fixed height: the view never measures rows it does not show.
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The 4 pixels are room around the text: a font 16 pixels high gives rows of 20.
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 4);
    list_->horizontalHeader()->setHighlightSections(false);
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (std::size_t column = 0; column < kColumnWidths.size(); ++column) {
        list_->setColumnWidth(static_cast<int>(column), kColumnWidths[column]);
    }
    // The times are longer than the column the Windows list gave them.
    list_->setColumnWidth(kModifiedTimeColumn,
                          std::max(kColumnWidths[kModifiedTimeColumn], WidestTime(*list_)));
}

void CPreview::AddMenuItems(QMenu& menu, std::span<const MenuItemTemplate> items) {
    for (const MenuItemTemplate& item : items) {
        const QString text = ToQString(item.text);
        // Command 0 marks a pop-up, whose items are added by recursion, as with Repair Mode inside
        // Option. It gets no handler of its own.
        if (item.command == 0) {
            AddMenuItems(*menu.addMenu(text), item.items);
            continue;
        }
        QAction* action = AddMenuAction(menu, item);
        connect(action, &QAction::triggered, this,
                [this, command = item.command] { OnMenuCommand(command); });
    }
}

// The main window's menu, with the preview's own item states. A menu bar takes
// no room from a Windows dialog's client area, so the controls move down under it.
void CPreview::BuildMenu() {
    menuBar_ = new QMenuBar(this);
    for (const MenuItemTemplate& popup : MainMenuTemplate()) {
        AddMenuItems(*menuBar_->addMenu(ToQString(popup.text)), popup.items);
    }
    // The height is asked for after the items are in, since it depends on them. At a height of 22,
    // a control at y 40 moves to 62 and a dialog 400 high grows to 422.
    const int menuHeight = menuBar_->sizeHint().height();
    // Direct children only: deeper ones move along with their parents and would otherwise be
    // shifted twice.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != menuBar_) child->move(child->x(), child->y() + menuHeight);
    }
    menuBar_->setGeometry(0, 0, width(), menuHeight);
    setFixedSize(width(), height() + menuHeight);
}

// Saving and leaving concern this preview and are handled here. The log, help and about commands
// go to the shared handlers, fetched for each command so that a later installation takes effect.
void CPreview::OnMenuCommand(int command) {
    const MainWindowCommands& mainWindow = CurrentMainWindowCommands();
    switch (command) {
        case MenuCommand::SaveCurrentFile:
            return OnSaveCurrentFile();
        case MenuCommand::SaveAll:
            return OnSaveAll();
        case MenuCommand::SaveRepairedArchive:
            return OnSaveRepairedArchive();
        case MenuCommand::Exit:
            return OnExit();
        case MenuCommand::ViewLog:
            return RunCommand(mainWindow.viewLog);
        case MenuCommand::ClearLog:
            return RunCommand(mainWindow.clearLog);
        case MenuCommand::Contents:
            return RunCommand(mainWindow.helpContents);
        case MenuCommand::AboutUs:
            return RunCommand(mainWindow.aboutUs);
        default:
            return;  // greyed while the preview is open
    }
}

void CPreview::InstallInputFilter() {
    // Menus are windows of their own: Escape there only closes the menu.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (!qobject_cast<QMenu*>(child)) child->installEventFilter(this);
    }
    list_->viewport()->installEventFilter(this);
    // The preview is not among its own children, so it needs the filter separately for keys that
    // reach it directly.
    installEventFilter(this);
}

// Sets the starting state for one of two modes, chosen by SkipPreview. The first analysis or
// message is only marked as pending here and is carried out by OnFirstPaint.
void CPreview::OnInitDialog() {
    for (int command : {MenuCommand::SelectFile, MenuCommand::SkipPreview, MenuCommand::QuickRepair,
                        MenuCommand::AdvanceRepair}) {
        EnableCommand(command, false);
    }
    currentPreview = this;
    for (int button : {Id::SaveCurrentFile, Id::SaveAll, Id::BackFile, Id::NextFile, Id::Back}) {
        EnableButton(button, false);
    }
    const QString count = QString::number(TotalFileCount());
    Control<QLabel>(Id::FileCount)->setText(count);
    // In this mode no single archive is current: the number field shows the total, the two labels
    // are greyed, and of the buttons only Back and Save All work.
    if (SkipPreview()) {
        EnableButton(Id::Back, true);
        EnableButton(Id::SaveAll, true);
        Control<CTransparentStatic>(Id::FileNumber)->SetWindowText(count);
        Control(Id::SourcePathLabel)->setEnabled(false);
        Control(Id::ListedCountLabel)->setEnabled(false);
        EnableCommand(MenuCommand::SaveCurrentFile, false);
        EnableCommand(MenuCommand::SaveRepairedArchive, false);
        skipMessagePending_ = true;
    } else {
        // Must be set before ShowArchive and SetNavigationButtons, which both read it.
        currentNumber_ = 1;
        ShowArchive();
        SetNavigationButtons();
    }
    analyseOnFirstPaint_ = true;
    // Run from the event loop once the preview is on screen: a modal run
    // cannot start inside a paint. A timer rather than a posted call, so that
    // the analysis's own blocking calls are never posted calls nested in one.
    QTimer::singleShot(1, this, &CPreview::OnFirstPaint);
}

void CPreview::OnFirstPaint() {
    if (!SkipPreview()) {
        if (!analyseOnFirstPaint_) return;
        // Cleared before the analysis, because that runs its own event loop and a second call
        // arriving meanwhile must not start another one. The message flag below is treated the
        // same way.
        analyseOnFirstPaint_ = false;
        RunAnalysis();
    } else if (skipMessagePending_) {
        skipMessagePending_ = false;
        CurrentPrompts().ask("Analysis completed, click on save all button to continue",
                             ToQString(AppCaption), MessageIcon::Information, MessageButtons::Ok);
    }
}

// Archive numbers count from 1 and the list from 0, so archive 3 is read at position 2.
void CPreview::ShowArchive() {
    Control<CTransparentStatic>(Id::FileNumber)->SetWindowText(QString::number(currentNumber_));
    Control<CTransparentStatic>(Id::SourcePath)
        ->SetWindowText(QString::fromStdString(SourceFileList().At(currentNumber_ - 1LL).native()));
}

void CPreview::AppendRows(int firstIndex, const ListedEntries& rows) {
    // The position may lie past the end; the model then appends the rows.
    model_.Insert(firstIndex, rows);
}

void CPreview::ShowListedCount(int count) {
    Control<CTransparentStatic>(Id::ListedCount)->SetWindowText(QString::number(count));
}

// Turns everything off for the coming analysis, then allows moving within the run. With three
// archives, number 1 gets only Next File, number 2 both and number 3 only Back File. The save
// buttons and Back stay off until EnableAfterAnalysis.
void CPreview::SetNavigationButtons() {
    for (int button : {Id::BackFile, Id::NextFile, Id::Back, Id::SaveAll, Id::SaveCurrentFile}) {
        EnableButton(button, false);
    }
    // A single archive has no neighbours, so both stay disabled for good.
    if (TotalFileCount() == 1) return;
    EnableButton(Id::BackFile, currentNumber_ != 1);
    EnableButton(Id::NextFile, currentNumber_ != TotalFileCount());
}

void CPreview::EnableAfterAnalysis() {
    EnableButton(Id::SaveAll, true);
    EnableButton(Id::Back, true);
    // An archive without listed entries cannot be saved by itself, but Save All stays available
    // for the rest of the run.
    const bool listed = model_.rowCount() > 0;
    EnableButton(Id::SaveCurrentFile, listed);
    EnableCommand(MenuCommand::SaveCurrentFile, listed);
    EnableCommand(MenuCommand::SaveRepairedArchive, listed);
}

// Returns only after the modal analysis has ended, so callers must have updated the number, the
// texts and the buttons beforehand.
void CPreview::RunAnalysis() {
    CProgressBar analysis(*this, AnalysisFacade(), this);
    analysis.RunModal();
    // When the application is ending, the controls are left as they are.
    if (ApplicationEnding()) return;
    EnableAfterAnalysis();
}

// The number is not checked here: SetNavigationButtons keeps this button disabled at archive 1,
// and OnNextFile relies on it in the same way at the last archive.
void CPreview::OnBackFile() {
    --currentNumber_;
    ShowArchive();
    // Blanks the count of the archive just left, which would otherwise stand beside the new path
    // during the analysis.
    Control<CTransparentStatic>(Id::ListedCount)->SetWindowText(QString());
    SetNavigationButtons();
    RunAnalysis();
}

void CPreview::OnNextFile() {
    ++currentNumber_;
    ShowArchive();
    Control<CTransparentStatic>(Id::ListedCount)->SetWindowText(QString());
    SetNavigationButtons();
    RunAnalysis();
}

void CPreview::OnBack() {
    if (CurrentPrompts().ask("Do you want to go to previous step ?", ToQString(AppTitle),
                             MessageIcon::Question, MessageButtons::YesNo) != Answer::Yes) {
        return;
    }
    // The list of archives lives outside this dialog, so it has to be emptied explicitly; closing
    // the preview would not do it.
    SourceFileList().Clear();
    AppendLog("\r\n");
    AppendLog("Return Back to Previoue Step ");
    AppendLog("\r\n");
    done(QDialog::Rejected);
}

void CPreview::OnSaveCurrentFile() {
    SaveCurrent(ArchiveFolders::TimeStamped);
}

void CPreview::OnSaveRepairedArchive() {
    SaveCurrent(ArchiveFolders::RepairedArchive);
}

// Both single-archive commands end up here and differ only in `folders`. When no destination comes
// back, the preview stays as it was.
void CPreview::SaveCurrent(ArchiveFolders folders) {
    const auto destination = ChooseDestination(this);
    if (!destination) return;
    SaveRequest request = SaveRequest::ForCurrentArchive(*destination, currentNumber_);
    request.folders = folders;
    // Read at the time of each save, so switching the option affects the next one. Any value but
    // "1", an empty one included, counts as off.
    request.includeDamaged = platform::ReadSetting(platform::IncludeDamaged) == "1";
    // With one archive there is nothing to come back to, so the request is stored and the preview
    // closes. In a longer run the save dialog opens on top, and the user can go on with other
    // archives afterwards.
    if (TotalFileCount() == 1) {
        handedOverSave_ = std::move(request);
        done(QDialog::Accepted);
        return;
    }
    CFileSave saving(std::move(request), SaveFacade(), this);
    saving.RunModal();
}

void CPreview::OnSaveAll() {
    const auto destination = ChooseDestination(this);
    if (!destination) return;
    // Stored before done, so the request is in place by the time the caller sees Accepted.
    handedOverSave_ = SaveRequest::ForAllArchives(*destination);
    done(QDialog::Accepted);
}

// Shared by the menu, Escape and the close box, which differ in wording and caption. Any answer
// but Yes leaves the preview untouched.
void CPreview::AskToEnd(const char* text, std::string_view caption) {
    if (CurrentPrompts().ask(text, ToQString(caption), MessageIcon::Question,
                             MessageButtons::YesNo) == Answer::Yes) {
        EndApplication();
    }
}

void CPreview::OnExit() {
    AskToEnd("Do you want to exit?            ", AppCaption);
}

void CPreview::OnEscape() {
    AskToEnd("Do you want to exit ?        ", AppCaption);
}

void CPreview::closeEvent(QCloseEvent* event) {
    // An accepted close event would close the dialog whatever the answer, so it is refused and
    // only EndApplication ends things.
    event->ignore();
    AskToEnd("Do you want to exit?        ", AppTitle);
}

// Sees the input of the preview and its child widgets before they do; returning true keeps an
// event from its target. That makes Escape and F1 work the same wherever the focus is.
bool CPreview::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Right clicks go no further, so they cannot change the selection in the list; other
            // buttons pass through.
            return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
        case QEvent::ContextMenu:
            // Covers requests made from the keyboard as well, which involve no mouse press.
            return true;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) {
                OnEscape();
                return true;
            }
            if (key == Qt::Key_F1) {
                // The help request that F1 makes afterwards is swallowed by the skin.
                RunCommand(CurrentMainWindowCommands().helpContents);
                return true;
            }
            return false;
        }
        default:
            return CSkinnedDialog::eventFilter(watched, event);
    }
}

void CPreview::paintEvent(QPaintEvent* event) {
    // The skin starts below the menu strip, as in the main window.
    if (!BackgroundBitmap().isNull()) {
        // The painter lives in this block so that it has finished before the base class paints on
        // the same widget.
        QPainter painter(this);
        painter.drawPixmap(0, menuBar_->height(), BackgroundBitmap());
    }
    QDialog::paintEvent(event);
}

void CPreview::keyPressEvent(QKeyEvent* event) {
    // Escape and F1 were taken by the input filter; nothing else ends the
    // preview, and Enter is no command here.
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // QDialog would close on Escape and press the default button on Enter. Accepting the
            // event here keeps it from getting there.
            event->accept();
            return;
        default:
            CSkinnedDialog::keyPressEvent(event);
    }
}

void CPreview::EnableButton(int id, bool enabled) {
    Control<QPushButton>(id)->setEnabled(enabled);
}

void CPreview::EnableCommand(int id, bool enabled) {
    // Actions are looked up by command id as object name. The id must belong to a command in the
    // menu, not to a pop-up, because the result is used directly.
    menuBar_->findChild<QAction*>(QString::number(id))->setEnabled(enabled);
}

}  // namespace kelvaro
