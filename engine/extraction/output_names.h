#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvaro {

// The files written for the entries of one open archive, each with the index
// of the entry it was written for, so that a later entry replaces an earlier
// file only when the two have the same name in the archive: different names
// that come out as one path both keep their files. Paths are kept as 64-bit
// hashes, so that an archive of a million entries holds no copy of every
// path; two paths of one hash would be taken for one only if their entries
// also had the same name in the archive. The hashes lie in one open table,
// probed in place: asked once or twice for every entry, a table of a million
// nodes apart would cost a cache miss or more at each step. The folders the
// writing made lie in a table of their own, small enough to stay in the
// cache, so that a file about to be written in one of them need not be
// looked for first: nothing stands there but what the record knows of. Safe
// to share between the threads that write the archive's entries at once.
class OutputNames {
  public:
    // The entry the file at path was written for, if one was.
    std::optional<std::size_t> WrittenAt(std::string_view path) const;
    // Records that the file at path now holds entry index.
    void Record(std::string_view path, std::size_t index);
    // Records that the file at path holds entry index unless one was written
    // there already: then the entry it was written for, and nothing changes.
    // One look at the table where WrittenAt and Record take two.
    std::optional<std::size_t> RecordUnlessWritten(std::string_view path, std::size_t index);
    // Records that the writing made the folder at path (it was not there).
    void RecordFolderMade(std::string_view path);
    // Whether the writing made the folder at path; two paths of one hash
    // would be taken for one.
    bool FolderMade(std::string_view path) const;
    // About how many paths will be recorded: the table, made at the first
    // Record, then never moves to a larger one on the way, which would hold
    // both at once.
    void Expect(std::size_t paths);
    // The hash that stands for path in the record.
    static std::uint64_t Key(std::string_view path);

  private:
    // Hashes of paths, each with a value, in one open table.
    class Table {
      public:
        std::optional<std::size_t> Get(std::uint64_t key) const;
        void Put(std::uint64_t key, std::size_t value);
        // Puts value at key when key has none; else the value it has.
        std::optional<std::size_t> PutUnlessThere(std::uint64_t key, std::size_t value);
        void Expect(std::size_t keys) { expected_ = keys; }

      private:
        // 12 bytes: the key in halves keeps the slot free of padding, and
        // no archive that fits in memory has 2^32 entries.
        struct Slot {
            std::uint32_t keyLow = 0;
            std::uint32_t keyHigh = 0;
            std::uint32_t value = 0;  // the value + 1; 0 for a free slot
            bool Holds(std::uint64_t key) const {
                return keyLow == static_cast<std::uint32_t>(key) && keyHigh == key >> 32;
            }
        };
        // The slot of key, or the free slot where it would go.
        std::size_t SlotOf(std::uint64_t key) const;
        static Slot Filled(std::uint64_t key, std::size_t value);
        void Grow();

        // As many as the expected keys need, not rounded up to a power of
        // two: for a million paths that is a third less memory or more.
        std::vector<Slot> slots_;
        std::size_t used_ = 0;
        std::size_t expected_ = 0;
    };

    mutable std::mutex mutex_;
    Table files_;  // the entry each file was written for
    Table folders_;
};

}  // namespace kelvaro
