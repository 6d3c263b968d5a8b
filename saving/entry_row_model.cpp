#include "saving/entry_row_model.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "analysis/interface_call.h"

namespace kelvaro {
namespace {

constexpr std::array<const char*, EntryRowModel::kColumnCount> kHeadings{
    "File Name",         "UnCompressed File Size", "Compressed File Size",
    "Compression Ratio", "Modified Time",          "CRC 32"};

}  // namespace

int EntryRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int EntryRowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant EntryRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    if (index.column() < 0 || index.column() >= kColumnCount) return {};
    return ToQString(Row(index.row()).Text(static_cast<std::size_t>(index.column())));
}

QVariant EntryRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
    if (role == Qt::DisplayRole) return QString(kHeadings[static_cast<std::size_t>(section)]);
    if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void EntryRowModel::Clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void EntryRowModel::Insert(int firstIndex, std::span<EntryRow> rows) {
    if (rows.empty()) return;
    const int first = std::clamp(firstIndex, 0, static_cast<int>(rows_.size()));
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    rows_.insert(rows_.begin() + first, std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
    endInsertRows();
}

}  // namespace kelvaro
