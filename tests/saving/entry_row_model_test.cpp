/*
 * Checks the table model that shows archive entries, alone and attached to a view. Entries live in
 * one shared table, and a ListedEntries batch names rows of it by index. Batches go into the model
 * at a given row, and the cells are then read back through the usual Qt model calls.
 */
#include "saving/entry_row_model.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableView>

namespace kelvaro {
namespace {

// A table of entries "entry<n>.txt" whose CRC-32 is n, listed in batches.
ListedEntries::Table NumberedEntries(int count) {
    // The table is held by a shared pointer, so the batches can refer to it without copying the
    // entries.
    auto table = std::make_shared<std::vector<CFileHeader>>(static_cast<std::size_t>(count));
    for (int number = 0; number < count; ++number) {
        CFileHeader& entry = (*table)[static_cast<std::size_t>(number)];
        entry.fileName = "entry" + std::to_string(number) + ".txt";
        entry.uncompressedSize = 1024;
        entry.compressedSize = 512;
        entry.crc32 = static_cast<std::uint32_t>(number);
    }
    return table;
}

TEST(EntryRowModelTest, HundredsOfThousandsOfRowsArriveInBatchesAndShowInOrder) {
    EntryRowModel model;
    // Declared after the model, so the view is destroyed first.
    QTableView view;
    view.setModel(&model);
    view.resize(600, 300);
    view.show();
    constexpr int kRows = 100'000;
    constexpr int kBatch = 256;
    const ListedEntries::Table table = NumberedEntries(kRows);
    for (int first = 0; first < kRows; first += kBatch) {
        ListedEntries batch;
        batch.UseTable(table);
        // 100000 rows make 390 full batches, 99840 rows in all, and a last one of 160, which
        // std::min cuts to size.
        for (int row = first; row < std::min(first + kBatch, kRows); ++row) {
            batch.Add(static_cast<std::size_t>(row));
        }
        model.Insert(first, batch);
    }
    view.scrollToBottom();

    ASSERT_EQ(model.rowCount(), kRows);
    EXPECT_EQ(model.index(kRows - 1, 0).data().toString(), "entry99999.txt");
    EXPECT_EQ(model.index(kRows - 1, 5).data().toString(), "99999");
    // Row 256 is the first of the second batch, where a wrong offset would show.
    EXPECT_EQ(model.index(256, 0).data().toString(), "entry256.txt");
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(EntryRowModelTest, ColumnsCarryTheHeadingsInTheOrderOfTheRowTexts) {
    EntryRowModel model;
    ListedEntries rows;
    // The table has to be set before Add(), whose argument is an index into it: entry 7 of the
    // table becomes row 0 here.
    rows.UseTable(NumberedEntries(8));
    rows.Add(7);
    const auto texts = rows.Row(0).Texts();
    model.Insert(0, rows);
    const std::vector<QString> headings{
        "File Name",         "UnCompressed File Size", "Compressed File Size",
        "Compression Ratio", "Modified Time",          "CRC 32"};
    ASSERT_EQ(model.columnCount(), 6);
    for (int column = 0; column < 6; ++column) {
        const auto at = static_cast<std::size_t>(column);
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), headings[at]);
        EXPECT_EQ(model.index(0, column).data().toString(), QString::fromStdString(texts[at]));
    }
}

}  // namespace
}  // namespace kelvaro
