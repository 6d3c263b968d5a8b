#pragma once

// The main window's list of source archives over its list view: column 0 the
// 1-based row number, column 1 the full path. Keeps the rows numbered 1..n
// from the top and never holds two paths that are equal when case is ignored.

#include <QString>
#include <QStringList>

class QTableWidget;

namespace kelvaro {

class SourceFileTable {
  public:
    // Sets up the two columns of `list` (not owned).
    explicit SourceFileTable(QTableWidget& list);

    int RowCount() const;
    QString PathAt(int row) const;
    QStringList Paths() const;
    bool Contains(const QString& path) const;
    // The selected row, or -1 when none is selected.
    int SelectedRow() const;

    // Appends a row numbered after the last one.
    void Append(const QString& path);
    // Removes the row; the rows below move up and are numbered anew.
    void Remove(int row);
    void Clear();

  private:
    void SetNumber(int row);

    QTableWidget& list_;
};

}  // namespace kelvaro
