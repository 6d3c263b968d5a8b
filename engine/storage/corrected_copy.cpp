/*
 * Streams the source once, block by block, into an edited scratch copy. WriteCorrectedCopy walks
 * the sorted removals and insertions in step with the source position and hands the bytes that
 * stay to CopyWriter, which filters CRs and buffers output. Finish has to come last, or a held CR
 * and the unwritten rest of the block would be missing from the copy.
 */
#include "engine/storage/corrected_copy.h"

#include <cstddef>

#include "platform/scratch_file.h"

namespace kelvaro {
namespace {

constexpr std::size_t kBlockSize = 1 << 20;
constexpr std::uint8_t kCarriageReturn = '\r';
constexpr std::uint8_t kLineFeed = '\n';

// Collects the copy's bytes and writes them a block at a time. A CR is held
// back until the byte after it shows whether it goes.
class CopyWriter {
  public:
    CopyWriter(CorrectedCopy& copy, bool dropBeforeLineFeeds)
        : copy_(copy), drop_(dropBeforeLineFeeds) {
        block_.reserve(kBlockSize);
    }

    // The held CR outlives the call, so a pair split between two source blocks is still
    // recognized. With dropping on, CR CR LF becomes CR LF: the second CR releases the first, and
    // the LF then discards the second.
    void Put(std::uint8_t byte) {
        if (drop_) {
            if (heldReturn_) {
                heldReturn_ = false;
                if (byte == kLineFeed) {
                    // written_ is the index the LF is about to get in the copy: for a, CR, LF, b
                    // it records 1.
                    copy_.droppedBefore.push_back(written_);
                } else {
                    Append(kCarriageReturn);
                }
            }
            if (byte == kCarriageReturn) {
                heldReturn_ = true;
                return;
            }
        }
        Append(byte);
    }

    void Finish() {
        // A CR that ends the data has no LF after it, so it is kept.
        if (heldReturn_) Append(kCarriageReturn);
        Flush();
    }

  private:
    void Append(std::uint8_t byte) {
        block_.push_back(byte);
        ++written_;
        if (block_.size() == kBlockSize) Flush();
    }
    void Flush() {
        copy_.file.Write(block_.data(), block_.size());
        block_.clear();
    }

    CorrectedCopy& copy_;
    bool drop_;
    bool heldReturn_ = false;
    std::uint64_t written_ = 0;
    std::vector<std::uint8_t> block_;
};

}  // namespace

CorrectedCopy WriteCorrectedCopy(const JoinedFile& source, const ByteEdits& edits) {
    CorrectedCopy copy{platform::CreateScratchFile(source.Path()), {}};
    CopyWriter writer(copy, edits.dropCarriageReturnsBeforeLineFeeds);
    std::vector<std::uint8_t> block(kBlockSize);
    auto removed = edits.removed.begin();
    auto insertion = edits.carriageReturnsBefore.begin();
    std::uint64_t position = 0;
    for (;;) {
        const std::size_t got = source.ReadAt(position, block.data(), block.size());
        if (got == 0) break;
        for (std::size_t i = 0; i < got; ++i, ++position) {
            while (removed != edits.removed.end() && removed->end <= position) ++removed;
            // Skipped bytes still advance position, which counts source bytes, not written ones.
            if (removed != edits.removed.end() && removed->begin <= position) continue;
            for (; insertion != edits.carriageReturnsBefore.end() && *insertion == position;
                 ++insertion) {
                writer.Put(kCarriageReturn);
            }
            writer.Put(block[i]);
        }
    }
    writer.Finish();
    return copy;
}

}  // namespace kelvaro
