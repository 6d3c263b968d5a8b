/*
 * Sends an entry's bytes to a file or, when the sink discards, to a counter and perhaps a
 * consumer. Truncate resets the count and the consumer together, so that a second decoding starts
 * from nothing in both.
 */
#include "engine/extraction/output_sink.h"

namespace kelvaro {

void OutputSink::Write(const void* buffer, std::size_t n) {
    if (Discards()) {
        counted_ += n;
        if (consumer_) consumer_->Consume({static_cast<const std::uint8_t*>(buffer), n});
        return;
    }
    file_.Write(buffer, n);
}

void OutputSink::Truncate() {
    counted_ = 0;
    if (consumer_) consumer_->Restart();
    if (!Discards()) file_.Truncate();
}

std::uint64_t OutputSink::Length() const {
    return Discards() ? counted_ : file_.Length();
}

std::optional<platform::File::Space> OutputSink::FileSystemSpace() const noexcept {
    // Asked first because a sink with a consumer discards too, yet is bound by the room beside the
    // file its bytes end up in.
    if (room_) return room_->FileSystemSpace();
    if (Discards()) return std::nullopt;
    return file_.FileSystemSpace();
}

bool OutputSink::SetModificationTime(std::time_t modified) noexcept {
    // With no file there is no time to set, which counts as success.
    return Discards() || file_.SetModificationTime(modified);
}

void OutputSink::TryLockExclusive() {
    if (!Discards()) file_.TryLockExclusive();
}

void OutputSink::Close() noexcept {
    file_.Close();
}

}  // namespace kelvaro
