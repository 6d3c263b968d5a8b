// tarnwick-cli stopped by SIGTERM in the middle of a large entry: the entry
// keeps what was written, the report tells it as stopped, and the exit status
// is 130.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/extraction/zip_archive.h"
#include "tests/analysis/installed_settings.h"
#include "tests/support/zip_writer.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;

pid_t StartCli(const std::vector<std::string>& arguments, const fs::path& errors) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    std::vector<char*> argv{const_cast<char*>(TARNWICK_CLI)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (!freopen(errors.c_str(), "w", stderr) || !freopen("/dev/null", "r", stdin)) _exit(127);
    execv(TARNWICK_CLI, argv.data());
    _exit(127);
}

// The file the named entry is being written to, once it is. Other entries
// may be written at the same time on the second thread, and end sooner.
fs::path PartialFileUnder(const fs::path& folder, const std::string& entry) {
    const std::string wanted = entry + CZipArchive::kPartialSuffix;
    std::error_code error;
    for (auto item = fs::recursive_directory_iterator(folder, error);
         !error && item != fs::recursive_directory_iterator(); item.increment(error)) {
        if (item->path().filename() == wanted) return item->path();
    }
    return {};
}

TEST(TarnwickCliStop, SigtermInsideAnEntryStopsItWritesTheReportAndExits130) {
    InstalledSettings install;
    const std::string large = RandomBytes(128 << 20, 3);
    const fs::path archive = install.Dir().Write(
        "large.zip", ZipWriter().Add("large.bin", large, 0).Add("after.txt", "after").Build());
    const fs::path out = install.Dir() / "out";
    const fs::path report = install.Dir() / "report.json";

    const pid_t cli =
        StartCli({"--dest", out, "--report", report, archive}, install.Dir() / "errors.txt");
    ASSERT_GT(cli, 0);
    fs::path partial;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((partial = PartialFileUnder(out, "large.bin")).empty() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Held still while the signal is sent, so that it lands inside the entry.
    kill(cli, SIGSTOP);
    const bool inside = !partial.empty() && fs::exists(partial);
    kill(cli, SIGTERM);
    kill(cli, SIGCONT);
    int status = 0;
    waitpid(cli, &status, 0);
    ASSERT_TRUE(inside) << "the entry ended before the signal was sent";

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
    const fs::path written = partial.parent_path() / "large.bin";
    const std::string kept = ReadFile(written);
    EXPECT_GT(kept.size(), 0u);
    EXPECT_LT(kept.size(), large.size());
    EXPECT_TRUE(large.starts_with(kept));
    const std::string text = ReadFile(report);
    EXPECT_NE(text.find("\"outcome\": \"stopped\""), std::string::npos) << text;
    EXPECT_NE(ReadFile(install.Dir() / "errors.txt").find("saving stopped by a signal"),
              std::string::npos);
}

}  // namespace
}  // namespace kelvaro::test
