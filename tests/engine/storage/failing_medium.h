#pragma once

#include <cstdint>

namespace kelvaro::test {

// Makes every positioned read of this test program that touches
// [begin, end) fail with EIO, as a medium with bad sectors there would;
// an empty range makes every read succeed again.
void FailReadsIn(std::uint64_t begin, std::uint64_t end);

}  // namespace kelvaro::test
