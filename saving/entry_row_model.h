#pragma once

#include <QAbstractTableModel>
#include "analysis/listed_entries.h"

namespace kelvaro {

// The preview's entry list as a model: the rows the analysis sent, shown by a
// view that asks only for the rows on screen, each made into its texts only
// then, so that lists of hundreds of thousands of entries stay responsive.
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
    // Inserts the rows at firstIndex (clamped to the end) in one go.
    void Insert(int firstIndex, const ListedEntries& rows);
    EntryRow Row(int index) const { return rows_.Row(static_cast<std::size_t>(index)); }

  private:
    ListedEntries rows_;
};

}  // namespace kelvaro
