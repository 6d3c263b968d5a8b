#include "analysis/listed_entries.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kelvaro {
namespace {

ListedEntries::Table TableOf(std::vector<std::string> names) {
    auto table = std::make_shared<std::vector<CFileHeader>>(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) (*table)[i].fileName = std::move(names[i]);
    return table;
}

std::string Names(const ListedEntries& rows) {
    std::string names;
    for (std::size_t i = 0; i < rows.Size(); ++i) names += rows.Row(i).name + ";";
    return names;
}

// Rows point into the table and at their numbered names: both must stay
// whole when the batch they came in and the archive's own hold are gone.
TEST(ListedEntries, RowsKeepTheirTableAndNumberedNamesAfterTheBatchGoes) {
    ListedEntries list;
    std::weak_ptr<const std::vector<CFileHeader>> watched;
    {
        ListedEntries::Table table = TableOf({"dir/a.txt", "b.txt", "dir\\a.txt"});
        watched = table;
        ListedEntries batch;
        batch.UseTable(table);
        batch.Add(0);
        batch.Add(2, "dir\\a (2).txt");
        list.Insert(0, batch);
        batch.Clear();
        batch.UseTable(table);
        batch.Add(1);
        list.Insert(1, batch);  // between the two
    }
    EXPECT_FALSE(watched.expired()) << "the list holds the table";
    EXPECT_EQ(Names(list), "dir\\a.txt;b.txt;dir\\a (2).txt;")
        << "stored names shown with \"\\\", the numbered name in place of its entry's";
    list.Clear();
    EXPECT_TRUE(watched.expired()) << "a cleared list lets the table go";
}

// A new listing's rows come from another table while the list still holds
// rows of the last one, when a host inserts without clearing first.
TEST(ListedEntries, RowsOfTwoTablesEachShowTheirOwnEntry) {
    ListedEntries list;
    for (const char* name : {"first.txt", "second.txt"}) {
        ListedEntries batch;
        batch.UseTable(TableOf({name}));
        batch.Add(0);
        list.Insert(list.Size(), batch);
    }
    EXPECT_EQ(Names(list), "first.txt;second.txt;");
}

}  // namespace
}  // namespace kelvaro
