#pragma once

#include <optional>

#include "engine/scan/scan_findings.h"
#include "engine/scan/scan_reader.h"

namespace kelvaro {

// The end of central directory record: the last one whose signature lies in
// the file's final 64 KiB and 22 bytes (a record, then a comment of at most
// 65535 bytes), with the Zip64 end record in its place when the record says
// its fields did not fit. Nothing when there is none. Reads only the tail.
std::optional<EndRecord> FindEndRecord(ScanReader& reader);

}  // namespace kelvaro
