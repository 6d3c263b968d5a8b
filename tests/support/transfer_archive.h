#pragma once

#include <string>
#include <vector>

#include "tests/support/zip_writer.h"

namespace kelvaro::test {

// Thirty entries of 4 KiB to 150 KiB: text with LF and with CR LF line ends,
// and noise, deflated and stored. Their compressed data holds a few CR LF
// pairs here and there, as any archive's does, and many in its CR LF text.
struct TransferArchive {
    std::string bytes;
    Layout layout;
    std::vector<std::string> contents;  // of each entry, "entry0".."entry29", in order
};
const TransferArchive& ThirtyMixedEntries();

}  // namespace kelvaro::test
