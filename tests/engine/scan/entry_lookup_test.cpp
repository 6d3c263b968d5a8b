// The entry a central record names by its position: found in the part of the
// table in ascending order without an index, and in the rest through one,
// the first entry read at a position standing for it.
#include "engine/scan/entry_lookup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelvaro {
namespace {

std::vector<CFileHeader> TableAt(const std::vector<std::uint64_t>& positions) {
    std::vector<CFileHeader> table(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) table[i].localHeaderOffset = positions[i];
    return table;
}

std::optional<std::size_t> Find(const EntryLookup& lookup, std::uint64_t position,
                                bool wideOffset = true) {
    CentralRecord record;
    record.localHeaderOffset = position;
    record.wideOffset = wideOffset;
    return lookup.FindAtPosition(record);
}

TEST(EntryLookup, FindsEntriesInOrderOutOfOrderAndAddedLater) {
    // In order up to 300; then a header found again at 200, and ones before it.
    std::vector<CFileHeader> table = TableAt({0, 100, 200, 300, 200, 50, 250, 50});
    EntryLookup lookup(table, 1000);
    const struct {
        std::uint64_t position;
        std::optional<std::size_t> index;
    } cases[] = {{0, 0},
                 {100, 1},
                 {200, 2},
                 {300, 3},
                 {50, 5},
                 {250, 6},
                 {150, std::nullopt},
                 {999, std::nullopt}};
    // Looked up out of order too, so that no guess of the next one decides.
    for (const auto& c : cases) EXPECT_EQ(Find(lookup, c.position), c.index) << c.position;
    for (auto it = std::rbegin(cases); it != std::rend(cases); ++it)
        EXPECT_EQ(Find(lookup, it->position), it->index) << it->position;

    table.push_back(TableAt({400})[0]);
    table.push_back(TableAt({100})[0]);
    lookup.Add(table.size() - 2);
    lookup.Add(table.size() - 1);
    EXPECT_EQ(Find(lookup, 400), 8u);
    EXPECT_EQ(Find(lookup, 100), 1u);
}

TEST(EntryLookup, NarrowOffsetFindsTheEntryPast4GiB) {
    constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;
    const std::vector<CFileHeader> table = TableAt({10, k4GiB + 20, 30});
    const EntryLookup lookup(table, 2 * k4GiB);
    EXPECT_EQ(Find(lookup, 20, false), 1u);
    EXPECT_EQ(Find(lookup, 20, true), std::nullopt);
    EXPECT_EQ(Find(lookup, 30, false), 2u);
}

}  // namespace
}  // namespace kelvaro
