/*
 * Serves the listed entries to a Qt table view and turns them into text on request. Changes to the
 * rows are wrapped in the begin and end calls of the Qt model, so that attached views stay in step
 * with rows_.
 */
#include "saving/entry_row_model.h"

#include <algorithm>
#include <array>

#include "analysis/interface_call.h"

namespace kelvaro {
namespace {

constexpr std::array<const char*, EntryRowModel::kColumnCount> kHeadings{
    "File Name",         "UnCompressed File Size", "Compressed File Size",
    "Compression Ratio", "Modified Time",          "CRC 32"};

}  // namespace

int EntryRowModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.Size());
}

int EntryRowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant EntryRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    if (index.column() < 0 || index.column() >= kColumnCount) return {};
    return ToQString(rows_.Text(static_cast<std::size_t>(index.row()),
                                static_cast<std::size_t>(index.column())));
}

QVariant EntryRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
    if (role == Qt::DisplayRole) return QString(kHeadings[static_cast<std::size_t>(section)]);
    if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void EntryRowModel::Clear() {
    beginResetModel();
    rows_.Clear();
    endResetModel();
}

void EntryRowModel::Insert(int firstIndex, const ListedEntries& rows) {
    // An empty batch would announce a last row before the first one, which Qt does not allow.
    if (rows.Empty()) return;
    // With 10 rows held, a firstIndex of 25 becomes 10, and three new rows are announced as 10 to
    // 12. The announcement must precede the change to rows_.
    const int first = std::clamp(firstIndex, 0, static_cast<int>(rows_.Size()));
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.Size()) - 1);
    rows_.Insert(static_cast<std::size_t>(first), rows);
    endInsertRows();
}

}  // namespace kelvaro
