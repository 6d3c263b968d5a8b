#pragma once

#include <string>

namespace kelvaro::test {

// An archive of three stored entries: "good.txt" whole, "crc.txt" whose
// CRC-32 was changed in both of its headers (its bytes are written whole but
// do not match) and "../outside.txt", whose name leads out of the folder.
std::string ArchiveWithCrcMismatch();
// An archive of "first.txt" whole and "cut.bin", 5,000 stored bytes of which
// the file holds the first 1,000: a download that broke off.
std::string ArchiveCutInsideItsLastEntry();

}  // namespace kelvaro::test
