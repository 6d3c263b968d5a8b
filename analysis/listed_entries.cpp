/*
 * Keeps each row as two raw pointers, one to a stored entry and one to its numbered name if it has
 * one, and builds text or a full row from them on request. The shared tables and the name deque
 * keep the targets of those pointers alive. UseTable must come before Add, which indexes the table
 * at the back of tables_.
 */
#include "analysis/listed_entries.h"

#include <algorithm>
#include <iterator>

namespace kelvaro {

void ListedEntries::UseTable(Table table) {
    // A listing hands over batch after batch of one table.
    if (tables_.empty() || tables_.back() != table) tables_.push_back(std::move(table));
}

void ListedEntries::Add(std::size_t entry, std::optional<std::string> numberedName) {
    const std::string* numbered = nullptr;
    // A deque that grows at its end leaves its elements in place, so the pointers in earlier rows
    // stay valid.
    if (numberedName) numbered = &numberedNames_.emplace_back(std::move(*numberedName));
    rows_.push_back({&(*tables_.back())[entry], numbered});
}

void ListedEntries::Insert(std::size_t firstIndex, const ListedEntries& other) {
    for (const Table& table : other.tables_) {
        // A table that both lists use is kept once. A new one becomes the back of tables_, so
        // UseTable must be called again before the next Add.
        if (std::find(tables_.begin(), tables_.end(), table) == tables_.end()) {
            tables_.push_back(table);
        }
    }
    // With 3 rows held, a firstIndex of 10 becomes 3 and the new rows go to the end.
    const auto at = rows_.begin() + static_cast<std::ptrdiff_t>(std::min(firstIndex, rows_.size()));
    const auto first = rows_.insert(at, other.rows_.begin(), other.rows_.end());
    // The numbered names are this list's own, so that other may go.
    for (auto row = first; row != first + static_cast<std::ptrdiff_t>(other.rows_.size()); ++row) {
        if (row->numberedName) row->numberedName = &numberedNames_.emplace_back(*row->numberedName);
    }
}

void ListedEntries::Clear() {
    rows_.clear();
    numberedNames_.clear();
    tables_.clear();
}

std::string ListedEntries::Text(std::size_t index, std::size_t column) const {
    const Listed& listed = rows_.at(index);
    if (column != 0) return EntryRow::ValuesOf(*listed.entry).Text(column);
    return listed.numberedName ? *listed.numberedName : EntryRow::ShownName(*listed.entry);
}

EntryRow ListedEntries::Row(std::size_t index) const {
    const Listed& listed = rows_.at(index);
    EntryRow row = EntryRow::FromStoredEntry(*listed.entry);
    if (listed.numberedName) row.name = *listed.numberedName;
    return row;
}

}  // namespace kelvaro
