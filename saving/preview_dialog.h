#pragma once

#include <optional>

#include "analysis/preview_target.h"
#include "controls/skinned_dialog.h"
#include "resources/menu_template.h"
#include "saving/entry_row_model.h"
#include "saving/save_request.h"

class QAction;
class QMenu;
class QMenuBar;
class QTableView;

namespace kelvaro {

// The preview: walks through the archives of the run, has each one analysed
// into its entry list (at its first showing and on Back File and Next File),
// and saves the archive shown or all of them. With SkipPreview it analyses
// nothing and offers only Save All and Back. Its modal run ends with Back (the
// user goes back to the main window), with a save that it hands over (Save All,
// and Save Current File of a run of one archive: the preview is not seen again),
// or when the application ends.
class CPreview : public CSkinnedDialog, public PreviewTarget {
    Q_OBJECT
  public:
    explicit CPreview(QWidget* parent = nullptr);
    ~CPreview() override;

    // The save that ended the preview's run, if one did; the caller runs it.
    const std::optional<SaveRequest>& HandedOverSave() const { return handedOverSave_; }
    QTableView& List() const { return *list_; }
    const EntryRowModel& Rows() const { return model_; }
    QMenuBar& MenuBar() const { return *menuBar_; }

    // PreviewTarget, for the analysis.
    int CurrentArchiveNumber() const override { return currentNumber_; }
    int RowCount() const override { return model_.rowCount(); }
    void ClearRows() override { model_.Clear(); }
    void AppendRows(int firstIndex, const ListedEntries& rows) override;
    void ShowListedCount(int count) override;

  protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void ReplaceListControl();
    void BuildMenu();
    void AddMenuItems(QMenu& menu, std::span<const MenuItemTemplate> items);
    void OnMenuCommand(int command);
    void InstallInputFilter();

    void OnFirstPaint();
    void ShowArchive();
    void SetNavigationButtons();
    void EnableAfterAnalysis();
    void RunAnalysis();
    void OnBackFile();
    void OnNextFile();
    void OnBack();
    void OnSaveCurrentFile();
    void OnSaveAll();
    // Writes the repaired archive of the archive shown, into the folder the
    // user chooses, in the file saving dialog.
    void OnSaveRepairedArchive();
    // Saves the archive shown, its entries going where folders says.
    void SaveCurrent(ArchiveFolders folders);
    void OnExit();
    void OnEscape();
    void AskToEnd(const char* text, std::string_view caption);
    void EnableButton(int id, bool enabled);
    void EnableCommand(int id, bool enabled);

    EntryRowModel model_;
    QTableView* list_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    int currentNumber_ = 0;
    bool analyseOnFirstPaint_ = false;
    bool skipMessagePending_ = false;
    std::optional<SaveRequest> handedOverSave_;
};

// The preview open right now, or nullptr.
CPreview* CurrentPreview();

}  // namespace kelvaro
