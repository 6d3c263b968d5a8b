/*
 * Times reference jobs to set against the engine: external programs run through the shell, and a
 * memchr search done in this process. Command lines are built before the stopwatch is created, so
 * the external figures cover the shell, the program's start and its work. The extractors share
 * TimeExtractingCommand, which gives each run its own scratch folder. A command that fails throws,
 * so it yields no time.
 */
#include "bench/baselines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/scratch_folder.h"
#include "bench/stopwatch.h"

namespace kelvaro::bench {

std::string ShellQuoted(const std::filesystem::path& path) {
    std::string quoted = "'";
    for (const char c : path.string()) {
        // Inside single quotes the shell treats only the quote itself specially. Each one closes
        // the word, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

void RunCommand(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

double TimeCat(const std::filesystem::path& file) {
    const std::string command = "cat " + ShellQuoted(file) + " >/dev/null";
    const Stopwatch watch;
    RunCommand(command);
    return watch.Seconds();
}

double TimeMemchrSearch(const std::filesystem::path& file, std::uint64_t& hits) {
    constexpr std::size_t kBlock = 128 * 1024;
    // Three bytes are the longest unfinished signature; carrying four would count one at the end
    // of a block twice.
    constexpr std::size_t kCarry = 3;  // a signature may straddle two blocks
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) throw std::runtime_error("cannot open " + file.string());
    std::vector<std::uint8_t> buffer(kCarry + kBlock);

    const Stopwatch watch;
    hits = 0;
    std::size_t kept = 0;
    for (;;) {
        // New bytes land right behind the carried ones, so the search sees them as one run.
        const ssize_t got = ::read(fd, buffer.data() + kept, kBlock);
        if (got <= 0) break;
        const std::size_t size = kept + static_cast<std::size_t>(got);
        const std::uint8_t* cursor = buffer.data();
        // The last position where four bytes still fit, which keeps p[3] within the data: with
        // size 10 it is index 6. With fewer than four bytes the loop below is skipped.
        const std::uint8_t* const lastStart = buffer.data() + size - (size >= 4 ? 4 : size);
        while (size >= 4 && cursor <= lastStart) {
            const auto* p = static_cast<const std::uint8_t*>(
                std::memchr(cursor, 'P', static_cast<std::size_t>(lastStart - cursor) + 1));
            if (p == nullptr) break;
            if (p[1] == 'K' && p[2] == 3 && p[3] == 4) ++hits;
            // After a P at lastStart the cursor passes it, which ends the loop.
            cursor = p + 1;
        }
        kept = std::min(size, kCarry);
        // Source and target can overlap after a short read: with 4 bytes in hand, bytes 1 to 3
        // move to 0 to 2. That rules out memcpy.
        std::memmove(buffer.data(), buffer.data() + size - kept, kept);
    }
    const double seconds = watch.Seconds();
    ::close(fd);
    return seconds;
}

namespace {

// Times a command that extracts into a scratch folder, whose quoted path it is
// given, removed afterwards.
template <typename MakeCommand>
double TimeExtractingCommand(const std::filesystem::path& scratchParent,
                             const MakeCommand& makeCommand) {
    // Outlives the stopwatch reading, so neither making nor removing the folder is timed.
    const ScratchFolder scratch(scratchParent);
    const std::string command = makeCommand(ShellQuoted(scratch.Path()));
    const Stopwatch watch;
    RunCommand(command);
    return watch.Seconds();
}

}  // namespace

double TimeUnzip(const std::filesystem::path& file, const std::filesystem::path& scratchParent) {
    return TimeExtractingCommand(scratchParent, [&](const std::string& folder) {
        return "unzip -o -qq " + ShellQuoted(file) + " -d " + folder;
    });
}

double TimeBsdtar(const std::filesystem::path& file, const std::filesystem::path& scratchParent) {
    return TimeExtractingCommand(scratchParent, [&](const std::string& folder) {
        return "bsdtar -xf " + ShellQuoted(file) + " -C " + folder;
    });
}

std::string SevenZipProgram() {
    for (const char* name : {"7zz", "7z"}) {
        // The shell's command -v succeeds only for a name it can find, and 7zz is preferred
        // because it is tried first.
        if (std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0)
            return name;
    }
    return {};
}

double TimeSevenZip(const std::string& program, const std::filesystem::path& file,
                    const std::filesystem::path& scratchParent, int threads) {
    return TimeExtractingCommand(scratchParent, [&](const std::string& folder) {
        // With threads 0 the -mmt option is left out altogether. The folder follows -o without a
        // space, as 7-Zip requires; it arrives already quoted, and the shell joins the two into
        // one word.
        return ShellQuoted(program) + " x -y -bd" +
               (threads > 0 ? " -mmt=" + std::to_string(threads) : "") + " " + ShellQuoted(file) +
               " -o" + folder + " >/dev/null";
    });
}

}  // namespace kelvaro::bench
