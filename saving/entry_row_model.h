#pragma once

#include <QAbstractTableModel>
#include <deque>
#include <span>

#include "analysis/entry_row.h"

namespace kelvaro {

// The preview's entry list as a model: the rows the analysis sent, shown by a
// view that asks only for the rows on screen, so that lists of hundreds of
// thousands of entries stay responsive.
class EntryRowModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    static constexpr int kColumnCount = static_cast<int>(EntryRow::kColumnCount);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void Clear();
    // Inserts the rows at firstIndex (clamped to the end) in one go, moving
    // them out of rows.
    void Insert(int firstIndex, std::span<EntryRow> rows);
    const EntryRow& Row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }

  private:
    // In blocks: a list that grows to a million rows never moves the rows
    // it holds, which would hold up the interface on the way.
    std::deque<EntryRow> rows_;
};

}  // namespace kelvaro
