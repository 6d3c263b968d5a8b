#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kelvaro {

class JoinedFile;

// Reads up to into.size() bytes at position into `into` and returns how many
// were read: fewer only at the end of the file. Raises platform::FileError when
// the read fails.
using ScanReader = std::function<std::size_t(std::uint64_t position, std::span<std::uint8_t> into)>;

// What the worker around a scan does where the user can see the scan: its
// check point (pause, hold and stop; false to stop) and its bar.
struct ScanSteps {
    std::function<bool()> checkPoint;
    std::function<void(int percent)> showPercent;
};

// Whether the positions after a failed read still move the bar (the save's
// rule) or the scan ends there (the analysis's rule).
enum class AfterReadError { EndScan, MoveBarToEnd };

struct SignatureScanResult {
    enum class Kind { Found, NotFound, ReadError, Stopped };
    Kind kind = Kind::NotFound;
    // Found: where the local file header signature starts. ReadError: the
    // first position whose four bytes could not be read.
    std::uint64_t position = 0;

    bool operator==(const SignatureScanResult&) const = default;
};

// The workers' search for the first local file header signature (0x50 0x4B
// 0x03 0x04) in a file of `length` bytes. The user sees exactly what a loop
// over every position p < length shows that, at each p, passes its check point,
// shows p × 100 / length and reads the four bytes at p (bytes past the end of
// the file match nothing), ending at the first full match; a read error at p
// ends that loop there or, with MoveBarToEnd, leaves the later positions to
// move the bar only.
//
// It reads blocks and searches them with memchr instead, and it sends the
// percentage only at the positions where it changes (and at 0). Its check
// point is passed wherever the loop's next step can be seen: at position 0,
// at each position where the percentage changes, at the position of the
// result (a signature, a read error) and at the last position, each time
// before anything of that position is shown, and besides before each block
// read. A pause or stop asked for while the bar shows a value therefore takes
// effect before the bar moves on or the result is acted on, as in the loop;
// a scan of a large file still looks at its control at least once a block.
//
// blockSize is the size of each read (at least 4; smaller is taken as 4).
SignatureScanResult ScanForSignature(const ScanReader& read, std::uint64_t length,
                                     const ScanSteps& steps, AfterReadError afterReadError,
                                     std::size_t blockSize = std::size_t{1} << 17);

// Positioned reads of the open file (which must outlive the reader).
ScanReader ReaderOf(const JoinedFile& file);

}  // namespace kelvaro
