#pragma once

#include <cstdint>
#include <functional>

namespace kelvaro {

// Called by the scans of an open with (bytes reached, file length). Its result
// is ignored; an exception it throws ends the open and passes to the caller.
using OpenProgressListener = std::function<int(std::uint64_t done, std::uint64_t total)>;

}  // namespace kelvaro
