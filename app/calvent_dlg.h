#pragma once

// The main window: the list of archives to repair, the repair options, the
// log and help commands, About and the ways out. It stays open for the whole
// run of the program and is hidden only while a repair run's dialogs are up.

#include <QStringList>
#include <functional>
#include <string>

#include "app/source_file_table.h"
#include "controls/skinned_dialog.h"

class QAbstractButton;
class QMenuBar;

namespace kelvaro {

// At most this many archives may be chosen in one Browse.
inline constexpr int MostFilesPerBrowse = 850;

enum class StartupSplash { Show, Skip };
// Whether an option command came from its control (which has already changed
// itself) or from the menu (which must set the control).
enum class CommandSource { Control, Menu };

class CCalventDlg : public CSkinnedDialog {
    Q_OBJECT
  public:
    // `keptFilePath` is the FilePath setting as read at start-up; the log
    // commands address the log in it. With StartupSplash::Show the splash is
    // shown during construction, which then takes 2.5 seconds. `repairRun`
    // runs the dialogs of one repair run and returns when the user goes back.
    explicit CCalventDlg(std::string keptFilePath, StartupSplash splash = StartupSplash::Skip,
                         std::function<void()> repairRun = {});
    ~CCalventDlg() override;

    // Shows the window and returns when it has ended (accept, cancel or
    // EndApplication) with QDialog's result. Unlike exec(), hiding the window
    // during a repair run does not end the run of the window.
    int RunModal();

    // Adds the archives as Browse does with the files the user chose: more
    // than MostFilesPerBrowse are refused with a message, and of the others
    // those that are gone or already listed are skipped without a word. The
    // archives given at start and those dropped on the list come this way.
    void AddChosenFiles(const QStringList& files);
    // The same without the limit.
    void AddSourceFiles(const QStringList& files);
    // Archives named on a command line (this copy's or a later one's): those
    // that do not exist are named in one message, since nobody chose them
    // from a list that showed them; the others go to AddChosenFiles.
    void AddNamedArchives(const QStringList& files);

    void OnBrowse();
    void OnClearSelected();
    void OnClearAll();
    void OnRepair();
    void OnQuickRepair(CommandSource source);
    void OnAdvanceRepair(CommandSource source);
    void OnSkipPreview(CommandSource source);
    // Keeps the menu item's state as the Salvage setting, which every save
    // reads afresh.
    void OnSalvageDamagedData();
    // Opens the file with the desktop's viewer, or says that none could be started.
    void OpenOrSay(const QString& file);
    void OnViewLog();
    void OnClearLog();
    void OnHelpContents();
    void OnAboutUs();
    void OnExit();

    const SourceFileTable& SourceFiles() const { return sourceFiles_; }

  protected:
    void OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void PlaceMenuBar();
    void ShowSplash();
    void ConnectControls();
    void OnMenuCommand(int command);
    void EnableClearButtons(bool enable);
    bool HandleKeyOfThisWindow(int key);

    std::string keptFilePath_;
    std::function<void()> repairRun_;
    QMenuBar* menuBar_ = nullptr;
    SourceFileTable sourceFiles_;
};

// The main window while it exists, for the dialogs of a repair run that run
// its log, help and About commands; nullptr before its initialisation.
CCalventDlg* MainWindow();

}  // namespace kelvaro
