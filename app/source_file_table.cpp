/*
 * Keeps the list of source archives in the table widget itself: paths are read back from the
 * cells, so there is no second copy to keep in step. Append and Remove renumber through SetNumber.
 * Append adds the path as given, so a caller must ask Contains first to keep duplicates out.
 */
#include "app/source_file_table.h"

#include <QHeaderView>
#include <QTableWidget>

namespace kelvaro {
namespace {
constexpr int kNumberColumn = 0;
constexpr int kPathColumn = 1;
}  // namespace

SourceFileTable::SourceFileTable(QTableWidget& list) : list_(list) {
    list_.setColumnCount(2);
    list_.setHorizontalHeaderLabels({QStringLiteral(" File No."), QStringLiteral(" File Name")});
    list_.setColumnWidth(kNumberColumn, 60);
    list_.setColumnWidth(kPathColumn, 500);
    list_.setShowGrid(true);
    list_.setSelectionBehavior(QAbstractItemView::SelectRows);
    list_.setSelectionMode(QAbstractItemView::SingleSelection);
    list_.verticalHeader()->setDefaultSectionSize(list_.fontMetrics().height() + 4);
}

int SourceFileTable::RowCount() const {
    return list_.rowCount();
}

QString SourceFileTable::PathAt(int row) const {
    // A row outside the table or a cell never filled has no item and reads as an empty path.
    const QTableWidgetItem* item = list_.item(row, kPathColumn);
    return item ? item->text() : QString();
}

QStringList SourceFileTable::Paths() const {
    QStringList paths;
    paths.reserve(RowCount());
    for (int row = 0; row < RowCount(); ++row) paths.append(PathAt(row));
    return paths;
}

bool SourceFileTable::Contains(const QString& path) const {
    for (int row = 0; row < RowCount(); ++row) {
        // Only the text is compared: /a/X.zip matches /a/x.zip, but /a/./x.zip does not.
        if (PathAt(row).compare(path, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

int SourceFileTable::SelectedRow() const {
    const QList<QTableWidgetSelectionRange> ranges = list_.selectedRanges();
    // Single selection of whole rows leaves at most one range, one row high.
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

void SourceFileTable::Append(const QString& path) {
    const int row = RowCount();
    list_.insertRow(row);
    SetNumber(row);
    list_.setItem(row, kPathColumn, new QTableWidgetItem(path));
}

void SourceFileTable::Remove(int row) {
    list_.removeRow(row);
    // Rows above keep their numbers. With five rows and row 1 removed, rows 1 to 3 are renumbered
    // 2 to 4.
    for (int below = row; below < RowCount(); ++below) SetNumber(below);
}

void SourceFileTable::Clear() {
    // Dropping the rows this way keeps the columns and their headers.
    list_.setRowCount(0);
}

void SourceFileTable::SetNumber(int row) {
    // The table owns the new item and deletes the one it replaces.
    list_.setItem(row, kNumberColumn, new QTableWidgetItem(QString::number(row + 1)));
}

}  // namespace kelvaro
