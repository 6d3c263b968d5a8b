#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/entry_row.h"
#include "engine/records/file_header.h"

namespace kelvaro {

// Rows of the preview list as entries of the archive's table, which they share
// with the open rather than copy: a row is made into its values only when it
// is asked for, so that listing a million entries copies no name. A row may
// carry the numbered name that the save would give its entry in place of its
// own. Rows are added in batches and kept in blocks, so that a list growing to
// a million rows never moves those it holds.
class ListedEntries {
  public:
    using Table = std::shared_ptr<const std::vector<CFileHeader>>;

    // The rows that follow are entries of table (an index into it each).
    void UseTable(Table table);
    void Add(std::size_t entry, std::optional<std::string> numberedName = std::nullopt);
    // Puts the rows of other at firstIndex (clamped to the end), in their order.
    void Insert(std::size_t firstIndex, const ListedEntries& other);
    // Every row goes, and with the last row the tables it kept.
    void Clear();

    std::size_t Size() const noexcept { return rows_.size(); }
    bool Empty() const noexcept { return rows_.empty(); }
    EntryRow Row(std::size_t index) const;
    // Row(index).Text(column), made without the rest of the row: a view asks
    // for one column's text at a time.
    std::string Text(std::size_t index, std::size_t column) const;

  private:
    struct Listed {
        const CFileHeader* entry;
        const std::string* numberedName;  // null: the entry's own name
    };

    std::deque<Listed> rows_;
    std::deque<std::string> numberedNames_;  // in blocks: the rows point at them
    std::vector<Table> tables_;              // every table a row points into
};

}  // namespace kelvaro
