#pragma once

#include "analysis/listed_entries.h"

namespace kelvaro {

// The preview as the analysis fills it: its archive number, its entry list and
// its listed count. Used on the interface thread only.
class PreviewTarget {
  public:
    virtual ~PreviewTarget() = default;

    virtual int CurrentArchiveNumber() const = 0;
    virtual int RowCount() const = 0;
    virtual void ClearRows() = 0;
    virtual void AppendRows(int firstIndex, const ListedEntries& rows) = 0;
    virtual void ShowListedCount(int count) = 0;
};

}  // namespace kelvaro
