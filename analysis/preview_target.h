#pragma once

#include <span>

#include "analysis/entry_row.h"

namespace kelvaro {

// The preview as the analysis fills it: its archive number, its entry list and
// its listed count. Used on the interface thread only.
class PreviewTarget {
  public:
    virtual ~PreviewTarget() = default;

    virtual int CurrentArchiveNumber() const = 0;
    virtual int RowCount() const = 0;
    virtual void ClearRows() = 0;
    virtual void AppendRows(int firstIndex, std::span<EntryRow> rows) = 0;
    virtual void ShowListedCount(int count) = 0;
};

}  // namespace kelvaro
