#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_targets.h"

// KELVARO_FUZZ_TARGET names the target this fuzzer runs (FuzzArchive, ...).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kelvaro::test::KELVARO_FUZZ_TARGET({data, size});
    return 0;
}
