#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kelvaro::test {

// A real Zip64 archive of more than 4 GiB, written sparsely so that it costs
// little disk: a stored entry of zeros, a deflated entry of zeros, both
// larger than 4 GiB, and a small text entry beyond the 4 GiB mark, with a
// central directory and the Zip64 end records.
struct LargeArchive {
    static constexpr std::uint64_t kZerosSize = 4'831'838'208;  // 4.5 GiB
    static constexpr const char* kText = "written after the four gibibyte mark\n";

    std::uint64_t zerosDataStart = 0;  // where the stored entry's data begins
    std::uint32_t zerosCrc = 0;        // CRC-32 of kZerosSize zero bytes
};

LargeArchive WriteLargeArchive(const std::filesystem::path& path);

// The CRC-32 of a file's content, read in large blocks.
std::uint32_t FileCrc32(const std::filesystem::path& path);

}  // namespace kelvaro::test
