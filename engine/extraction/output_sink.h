#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>

#include "platform/file.h"

namespace kelvaro {

// Takes an entry's decoded bytes in place of a file.
class ByteConsumer {
  public:
    virtual ~ByteConsumer() = default;
    virtual void Consume(std::span<const std::uint8_t> bytes) = 0;
    // Forgets every byte taken, for a new start of the entry's data.
    virtual void Restart() = 0;
};

// Where the decoded bytes of one entry go: the file being written or, when
// the archive is only tested, nowhere. Extraction decodes, limits and checks
// an entry the same way for both; a sink that writes nothing counts the
// bytes handed to it as a file's length would, and never runs out of room.
class OutputSink {
  public:
    // Writes nothing.
    OutputSink() = default;
    explicit OutputSink(platform::File file) : file_(std::move(file)), discards_(false) {}
    // Writes no file of its own: hands the bytes to consumer, when there is
    // one, and limits them by the room left beside room, the file they end
    // up in (whose path write errors name).
    OutputSink(ByteConsumer* consumer, const platform::File& room)
        : consumer_(consumer), room_(&room) {}

    void Write(const void* buffer, std::size_t n);
    // Empties the output, so that the entry can be decoded again from its start.
    void Truncate();
    // The bytes the output holds.
    std::uint64_t Length() const;
    // The file system's room; nothing when there is no file.
    std::optional<platform::File::Space> FileSystemSpace() const noexcept;
    bool SetModificationTime(std::time_t modified) noexcept;
    void TryLockExclusive();
    void Close() noexcept;
    // The file's path; empty when nothing is written.
    const std::filesystem::path& Path() const noexcept {
        return room_ ? room_->Path() : file_.Path();
    }

  private:
    bool Discards() const noexcept { return discards_; }

    platform::File file_;
    bool discards_ = true;
    std::uint64_t counted_ = 0;
    ByteConsumer* consumer_ = nullptr;
    const platform::File* room_ = nullptr;
};

}  // namespace kelvaro
