#pragma once

#include <string_view>

#include "analysis/listed_entries.h"
#include "engine/extraction/archive_structure.h"

namespace kelvaro {

enum class NoticeIcon { Information, Question };

// What the analysis worker needs of the user interface: the preview's entry list
// and listed count, the analysis dialog's bar, its notices and its end. The
// dialogs apply each call before it returns (the worker goes on only then);
// the command line and the tests implement it directly.
class AnalysisHost {
  public:
    virtual ~AnalysisHost() = default;

    // 1-based number of the archive that the preview shows.
    virtual int CurrentArchiveNumber() = 0;
    virtual int RowCount() = 0;
    virtual void ClearRows() = 0;
    // Inserts the rows at firstIndex, firstIndex + 1, ... in order. They
    // share the archive's table: a host that keeps them keeps no copy of it.
    virtual void AppendRows(int firstIndex, const ListedEntries& rows) = 0;
    // The preview's count of listed entries (control 1043).
    virtual void ShowListedCount(int count) = 0;
    // The analysis bar (0-100). Read once when the worker starts; afterwards the
    // worker sends only changes.
    virtual int Progress() = 0;
    virtual void SetProgress(int percent) = 0;
    // A message box with an OK button; returns when the user has closed it.
    virtual void Message(std::string_view text, std::string_view caption, NoticeIcon icon) = 0;
    // What the open saw of the archive's records, once it is open and before
    // its rows come; the dialogs have no use for it.
    virtual void ArchiveOpened(const ArchiveStructure& /*structure*/) {}
    // Raises the analysis-finished flags and has the dialog repainted. Not called
    // when the worker was stopped.
    virtual void Finished() = 0;
};

}  // namespace kelvaro
