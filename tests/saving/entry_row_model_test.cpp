#include "saving/entry_row_model.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableView>

namespace kelvaro {
namespace {

EntryRow NumberedRow(int number) {
    return {"entry" + std::to_string(number) + ".txt", 1024, 512, 1330956192,
            static_cast<std::uint32_t>(number)};
}

TEST(EntryRowModelTest, HundredsOfThousandsOfRowsArriveInBatchesAndShowInOrder) {
    EntryRowModel model;
    QTableView view;
    view.setModel(&model);
    view.resize(600, 300);
    view.show();
    constexpr int kRows = 100'000;
    constexpr int kBatch = 256;
    std::vector<EntryRow> batch;
    for (int first = 0; first < kRows; first += kBatch) {
        batch.clear();
        for (int row = first; row < std::min(first + kBatch, kRows); ++row) {
            batch.push_back(NumberedRow(row));
        }
        model.Insert(first, batch);
    }
    view.scrollToBottom();

    ASSERT_EQ(model.rowCount(), kRows);
    EXPECT_EQ(model.index(kRows - 1, 0).data().toString(), "entry99999.txt");
    EXPECT_EQ(model.index(kRows - 1, 5).data().toString(), "99999");
    EXPECT_EQ(model.index(256, 0).data().toString(), "entry256.txt");
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(EntryRowModelTest, ColumnsCarryTheHeadingsInTheOrderOfTheRowTexts) {
    EntryRowModel model;
    std::vector<EntryRow> rows{NumberedRow(7)};
    const auto texts = rows[0].Texts();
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
