// A run killed while it writes leaves the earlier report as it was and no
// file that looks whole without being so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/analysis/installed_settings.h"
#include "tests/support/zip_writer.h"

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;

// Has to equal the ending the program gives a file until it is complete; otherwise the search
// below finds nothing.
constexpr std::string_view kPartialSuffix = ".tarnwick-partial";

// Stored, so that it takes long enough to write to be caught in the middle.
std::string LargeContent() {
    // 96 MiB. The pattern repeats every 23 bytes, which divides no power of two, so a block
    // written at the wrong place would not compare equal.
    std::string content(96u << 20, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 23);
    return content;
}

// Returns while the program is still running, which RunCli does not, and gives -1 if it could not
// be started. The caller has to wait for the process.
pid_t StartCli(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), TARNWICK_CLI);
    // The pointers are taken only after the insertion above, which may move the strings. They
    // point into the by-value arguments, which live until the spawn returns.
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int fd : {0, 1, 2}) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    }
    pid_t pid = -1;
    // The call returns its error number directly, so 0 is the only success.
    const int result = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

// The file of the entry named, caught while it is still being written.
std::optional<fs::path> PartialFileWhileRunning(const fs::path& destination, const fs::path& name,
                                                pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // Files appear and are renamed during the walk. The error code overloads end such a pass
        // quietly, and the next one starts afresh, until the deadline.
        std::error_code error;
        for (fs::recursive_directory_iterator it(destination, error), end; !error && it != end;
             it.increment(error)) {
            if (it->path().filename() == name.native() + std::string(kPartialSuffix)) {
                return it->path();
            }
        }
        // Does not block. A program that has already ended can leave nothing to catch, so the
        // search stops at once.
        if (waitpid(pid, nullptr, WNOHANG) == pid) return std::nullopt;
    }
    return std::nullopt;
}

TEST(TarnwickCliKilled, LeavesTheEarlierReportAndOnlyMarkedPartialFiles) {
    InstalledSettings install;
    const std::map<fs::path, std::string> contents = {{"small.txt", "whole before the kill"},
                                                      {"large.bin", LargeContent()}};
    const fs::path archive =
        install.Dir().Write("big.zip", ZipWriter()
                                           .Add("small.txt", contents.at("small.txt"))
                                           .Add("large.bin", contents.at("large.bin"), 0)
                                           .Build());
    const fs::path reportPath = install.Dir().Write("report.json", "the earlier report");
    const fs::path out = install.Dir() / "out";
    fs::create_directory(out);

    const pid_t pid = StartCli({"--dest", out, "--report", reportPath, archive});
    ASSERT_GT(pid, 0);
    const auto partial = PartialFileWhileRunning(out, "large.bin", pid);
    // Kills before the assertion on partial, since a failed assertion leaves the test and would
    // leave the program running.
    kill(pid, SIGKILL);
    // Blocks until the process is gone, so that nothing changes the files while they are compared.
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(partial) << "the run ended before a file was caught being written";

    EXPECT_EQ(ReadFile(reportPath), "the earlier report");
    // The file still has its marked name, so the kill came before it was completed.
    EXPECT_TRUE(fs::exists(*partial));
    for (const auto& item : fs::recursive_directory_iterator(out)) {
        if (!item.is_regular_file() || item.path().native().ends_with(kPartialSuffix)) continue;
        // Any file under its own name was finished before the kill.
        const auto content = contents.find(item.path().filename());
        // Stops here for an unknown name, because the next line dereferences the iterator.
        ASSERT_NE(content, contents.end()) << item.path();
        // Compares inside EXPECT_TRUE so that a failure does not print 96 MiB of content.
        EXPECT_TRUE(ReadFile(item.path()) == content->second) << item.path() << " is not whole";
    }
}

}  // namespace
}  // namespace kelvaro::test
