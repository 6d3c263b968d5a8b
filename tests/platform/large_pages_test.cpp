/*
 * Reserves a table through ReserveOnLargePages, writes to it and asks the kernel's own accounting
 * whether large pages back it. Both helpers read Linux text files, and where the system offers no
 * large pages the test is skipped.
 */
#include "platform/large_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kelvaro::platform {
namespace {

// Whether the system hands out large pages to a block that asks for them.
bool LargePagesOffered() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(setting, modes);
    // The kernel lists all modes and puts the active one in brackets, as in "always [madvise]
    // never".
    return modes.find("[always]") != std::string::npos ||
           modes.find("[madvise]") != std::string::npos;
}

// Kilobytes of large pages backing the mapping that holds address.
std::uint64_t LargePageKiBAt(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(maps, line);) {
        std::uintptr_t begin = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        // Lines that open a mapping start with "begin-end" in hex. "AnonHugePages:" also starts
        // with a hex digit, but then "n" stands where the dash should be.
        if (range >> std::hex >> begin >> dash >> end && dash == '-') {
            inside = begin <= at && at < end;
        } else if (inside && line.rfind("AnonHugePages:", 0) == 0) {
            // The label is 14 characters long; stoull skips the blanks and stops before the unit.
            return std::stoull(line.substr(14));
        }
    }
    return 0;
}

TEST(LargePages, AReservedTableIsBackedByLargePagesOnceTouched) {
    if (!LargePagesOffered()) GTEST_SKIP() << "the system offers no large pages";
    std::vector<std::uint64_t> table;
    ReserveOnLargePages(table, (std::size_t{16} << 20) / sizeof(std::uint64_t));
    // Writing the elements is what makes the kernel supply pages; filling just the capacity avoids
    // a reallocation.
    table.resize(table.capacity(), 1);
    EXPECT_GE(LargePageKiBAt(table.data() + table.size() / 2), 2048u);
}

}  // namespace
}  // namespace kelvaro::platform
