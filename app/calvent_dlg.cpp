#include "app/calvent_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <ctime>

#include "analysis/run_state.h"
#include "app/main_window_texts.h"
#include "app/menu_bar_builder.h"
#include "app/run_log.h"
#include "controls/application_end.h"
#include "controls/button_command.h"
#include "controls/prompts.h"
#include "controls/splash_screen_ex.h"
#include "engine/scan/repair_state.h"
#include "engine/storage/split_set.h"
#include "platform/local_time.h"
#include "platform/settings.h"
#include "resources/menu_template.h"
#include "saving/main_window_commands.h"
#include "saving/repair_run.h"

namespace kelvaro {
namespace {

namespace text = main_window_text;

CCalventDlg* currentMainWindow = nullptr;

QTableWidget& ListView(const CCalventDlg& dialog) {
    return *dialog.Control<QTableWidget>(1000);
}

// A command of the current main window; nothing once there is none.
std::function<void()> OnMainWindow(void (CCalventDlg::*command)()) {
    return [command] {
        if (CCalventDlg* main = MainWindow()) (main->*command)();
    };
}

// Whether the name is that of a ZIP archive, or of a document or package
// that is one.
bool IsZipBasedName(const QString& file) {
    static const QStringList extensions = {
        QStringLiteral(".zip"),  QStringLiteral(".docx"), QStringLiteral(".xlsx"),
        QStringLiteral(".pptx"), QStringLiteral(".odt"),  QStringLiteral(".ods"),
        QStringLiteral(".odp"),  QStringLiteral(".epub"), QStringLiteral(".jar"),
        QStringLiteral(".apk"),  QStringLiteral(".xpi"),  QStringLiteral(".cbz")};
    return std::any_of(extensions.begin(), extensions.end(), [&file](const QString& extension) {
        return file.endsWith(extension, Qt::CaseInsensitive);
    });
}

// The local ZIP files among dropped things; anything else dropped is not an
// archive to repair.
QStringList ZipFilesIn(const QMimeData* dropped) {
    QStringList files;
    if (!dropped) return files;
    for (const QUrl& url : dropped->urls()) {
        const QString file = url.toLocalFile();
        if (IsZipBasedName(file)) files.append(file);
    }
    return files;
}

// A multi-selection in the root folder must not give "//name".
QString WithoutDoubledRoot(const QString& path) {
    return path.startsWith(QStringLiteral("//")) ? path.mid(1) : path;
}

}  // namespace

CCalventDlg* MainWindow() {
    return currentMainWindow;
}

CCalventDlg::CCalventDlg(std::string keptFilePath, StartupSplash splash,
                         std::function<void()> repairRun)
    : CSkinnedDialog(DialogId::Main),
      keptFilePath_(std::move(keptFilePath)),
      repairRun_(repairRun ? std::move(repairRun) : std::function<void()>(RunRepair)),
      sourceFiles_(ListView(*this)) {
    PlaceMenuBar();
    ConnectControls();
    ListView(*this).setAcceptDrops(true);
    qApp->installEventFilter(this);
    if (splash == StartupSplash::Show) ShowSplash();
}

CCalventDlg::~CCalventDlg() {
    qApp->removeEventFilter(this);
    if (currentMainWindow == this) currentMainWindow = nullptr;
}

void CCalventDlg::PlaceMenuBar() {
    menuBar_ = BuildMainMenuBar(*this, [this](int command) { OnMenuCommand(command); });
    // The menu takes its own strip above the template's client area, as a
    // Windows menu does; controls and skin move down beneath it.
    const int menuHeight = menuBar_->sizeHint().height();
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child != menuBar_) child->move(child->pos() + QPoint(0, menuHeight));
    }
    menuBar_->setGeometry(0, 0, width(), menuHeight);
    setFixedSize(width(), height() + menuHeight);
}

void CCalventDlg::ShowSplash() {
    auto* splash = new CSplashScreenEx;  // deletes itself once hidden
    splash->Create(
        this, 2000,
        SplashStyle::FadeIn | SplashStyle::FadeOut | SplashStyle::DropShadow | SplashStyle::Centre);
    splash->SetBitmap(QString::fromStdString(SkinFile(SplashSkinFile).string()), 255, 0, 240);
    splash->Show();
    // Nothing else of the program answers meanwhile: the splash is all there is.
    QThread::msleep(2500);
    splash->Hide();
}

void CCalventDlg::ConnectControls() {
    connect(Control<QPushButton>(1001), &QPushButton::clicked, this, &CCalventDlg::OnBrowse);
    connect(Control<QPushButton>(1026), &QPushButton::clicked, this, &CCalventDlg::OnClearSelected);
    connect(Control<QPushButton>(1002), &QPushButton::clicked, this, &CCalventDlg::OnClearAll);
    connect(Control<QPushButton>(1005), &QPushButton::clicked, this, &CCalventDlg::OnRepair);
    // The options follow their controls however these change: a screen reader
    // toggles them without a click.
    RunOnEveryActivation(*Control<QRadioButton>(1039),
                         [this] { OnQuickRepair(CommandSource::Control); });
    RunOnEveryActivation(*Control<QRadioButton>(1040),
                         [this] { OnAdvanceRepair(CommandSource::Control); });
    RunOnEveryActivation(*Control<QCheckBox>(1004),
                         [this] { OnSkipPreview(CommandSource::Control); });
}

void CCalventDlg::OnInitDialog() {
    currentMainWindow = this;
    // The preview's menu runs these on whichever main window is current.
    InstallMainWindowCommands(
        {OnMainWindow(&CCalventDlg::OnViewLog), OnMainWindow(&CCalventDlg::OnClearLog),
         OnMainWindow(&CCalventDlg::OnHelpContents), OnMainWindow(&CCalventDlg::OnAboutUs)});
    // The options start afresh with every window; the controls show them so.
    SetRepairMode(RepairMode::Quick);
    SetSkipPreview(false);
    {
        const QSignalBlocker quiet(Control<QRadioButton>(1039));
        Control<QRadioButton>(1039)->setChecked(true);
    }
    LogStartHeader(platform::ToLocalTime(std::time(nullptr)));
    // The preview shares this menu; saving means nothing here.
    FindMenuCommand(*this, MenuCommand::SaveCurrentFile)->setEnabled(false);
    FindMenuCommand(*this, MenuCommand::SaveAll)->setEnabled(false);
    FindMenuCommand(*this, MenuCommand::SaveRepairedArchive)->setEnabled(false);
    FindMenuCommand(*this, MenuCommand::SalvageDamagedData)
        ->setChecked(platform::ReadSetting(platform::Salvage) == "1");
    EnableClearButtons(false);
}

int CCalventDlg::RunModal() {
    int result = Rejected;
    QEventLoop loop;
    const auto connection = connect(this, &QDialog::finished, &loop, [&](int finishedWith) {
        result = finishedWith;
        loop.quit();
    });
    show();
    loop.exec(QEventLoop::DialogExec);
    disconnect(connection);
    return result;
}

void CCalventDlg::EnableClearButtons(bool enable) {
    Control<QPushButton>(1002)->setEnabled(enable);
    Control<QPushButton>(1026)->setEnabled(enable);
}

void CCalventDlg::OnBrowse() {
    const QStringList chosen = CurrentPrompts().chooseFilesToOpen(
        {this, text::OpenZipFilesTitle, text::ZipFilter, /*multipleFiles=*/true});
    AddChosenFiles(chosen);
}

void CCalventDlg::AddChosenFiles(const QStringList& files) {
    if (files.isEmpty()) return;
    if (files.size() > MostFilesPerBrowse) {
        CurrentPrompts().ask(text::TooManyFiles, text::Title(), MessageIcon::Information,
                             MessageButtons::Ok);
        return;
    }
    AddSourceFiles(files);
}

void CCalventDlg::AddNamedArchives(const QStringList& files) {
    QStringList found;
    QStringList missing;
    for (const QString& file : files) (QFileInfo::exists(file) ? found : missing).append(file);
    if (!missing.isEmpty()) {
        CurrentPrompts().ask(text::FilesNotFound + missing.join(QLatin1Char('\n')), text::Caption(),
                             MessageIcon::Information, MessageButtons::Ok);
    }
    AddChosenFiles(found);
}

void CCalventDlg::AddSourceFiles(const QStringList& files) {
    for (const QString& file : files) {
        // A part of a split set stands for the whole set.
        const QString path =
            QString::fromStdString(SetName(WithoutDoubledRoot(file).toStdString()).string());
        // Gone since it was chosen, already listed, or nothing at all: skipped
        // without a word.
        if (path.isEmpty() || !QFileInfo::exists(path) || sourceFiles_.Contains(path)) continue;
        sourceFiles_.Append(path);
        EnableClearButtons(true);
    }
}

void CCalventDlg::OnClearSelected() {
    const int row = sourceFiles_.SelectedRow();
    if (row < 0) {
        CurrentPrompts().ask(text::SelectFileToRemove, text::Caption(), MessageIcon::Information,
                             MessageButtons::Ok);
        return;
    }
    if (CurrentPrompts().ask(text::ClearSelectedFile, text::Caption(), MessageIcon::Question,
                             MessageButtons::YesNo) != Answer::Yes) {
        return;
    }
    sourceFiles_.Remove(row);
    if (sourceFiles_.RowCount() == 0) EnableClearButtons(false);
}

void CCalventDlg::OnClearAll() {
    if (sourceFiles_.RowCount() == 0) return;
    if (CurrentPrompts().ask(text::ClearAllFiles, text::Title(), MessageIcon::Question,
                             MessageButtons::YesNo) != Answer::Yes) {
        return;
    }
    sourceFiles_.Clear();
    EnableClearButtons(false);
}

void CCalventDlg::OnRepair() {
    const QStringList paths = sourceFiles_.Paths();
    const int count = static_cast<int>(paths.size());
    SetTotalFileCount(count);
    SourceFileList().Clear();
    for (const QString& path : paths) SourceFileList().Append(path.toStdString());
    LogRunSettings(SourceFileList().Paths(), CurrentRepairMode(), SkipPreview());

    // Only the last archive is looked at: the analysis copes with any other
    // that has gone.
    if (count == 0 || !QFileInfo::exists(paths.last())) {
        CurrentPrompts().ask(text::NoFilesSelected, text::Title(), MessageIcon::Information,
                             MessageButtons::Ok);
        return;
    }
    hide();
    LogAnalysisHeader(count);
    repairRun_();
    if (!ApplicationEnding()) show();
}

void CCalventDlg::paintEvent(QPaintEvent* event) {
    // The skin starts below the menu strip.
    if (!BackgroundBitmap().isNull()) {
        QPainter painter(this);
        painter.drawPixmap(0, menuBar_->height(), BackgroundBitmap());
    }
    QDialog::paintEvent(event);
}

bool CCalventDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListView(*this).viewport()) {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDragMoveEvent*>(event);
                if (ZipFilesIn(drag->mimeData()).isEmpty()) {
                    drag->ignore();
                } else {
                    drag->setDropAction(Qt::CopyAction);
                    drag->accept();
                }
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const QStringList files = ZipFilesIn(drop->mimeData());
                if (files.isEmpty()) return true;
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
                // After the drop has ended: the limit's message is a modal run.
                QTimer::singleShot(0, this, [this, files] { AddChosenFiles(files); });
                return true;
            }
            default:
                break;
        }
    }
    // Esc and F1 are seen before any control of this window can act on them.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        return HandleKeyOfThisWindow(static_cast<QKeyEvent*>(event)->key());
    }
    return CSkinnedDialog::eventFilter(watched, event);
}

bool CCalventDlg::HandleKeyOfThisWindow(int key) {
    if (key == Qt::Key_Escape) {
        if (CurrentPrompts().ask(text::EscExitQuestion, text::Caption(), MessageIcon::Question,
                                 MessageButtons::YesNo) == Answer::Yes) {
            EndApplication();
        }
        return true;
    }
    if (key == Qt::Key_F1) {
        // The help request that F1 makes afterwards is swallowed anyway.
        OnHelpContents();
        return true;
    }
    return false;
}

void CCalventDlg::keyPressEvent(QKeyEvent* event) {
    // A push button with the focus takes Enter itself; anywhere else Enter is
    // the accept command.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !qobject_cast<QPushButton*>(focusWidget())) {
        accept();
        return;
    }
    CSkinnedDialog::keyPressEvent(event);
}

void CCalventDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    auto* repair = Control<QPushButton>(1005);
    repair->setEnabled(false);
    if (CurrentPrompts().ask(text::ExitQuestion, text::Title(), MessageIcon::Question,
                             MessageButtons::YesNo) == Answer::Yes) {
        accept();
    }
    repair->setEnabled(true);
}

}  // namespace kelvaro
