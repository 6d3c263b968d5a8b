// tarnwick-cli on a real archive beyond 4 GiB: every entry comes out whole,
// and from a cut copy, everything up to the cut, reported as cut short.
#include <gtest/gtest.h>

#include "tests/analysis/installed_settings.h"
#include "tests/cli/cli_run.h"
#include "tests/support/large_archive.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;

// Each run reads or writes several GiB.
constexpr int kRunSeconds = 3600;

TEST(TarnwickCliLarge, RecoversEveryEntryOfAnArchiveBeyond4GiB) {
    InstalledSettings install;
    const fs::path archive = install.Dir() / "large.zip";
    const LargeArchive large = WriteLargeArchive(archive);

    for (const char* mode : {"quick", "advance"}) {
        const auto listed = RunCli({"--list", "--mode", mode, archive}, kRunSeconds);
        EXPECT_EQ(listed.status, 0) << listed.err;
        EXPECT_NE(listed.out.find("zeros.bin\t4   GB\t4   GB\t100%"), std::string::npos)
            << mode << ": " << listed.out;
        EXPECT_NE(listed.out.find("deflated-zeros.bin\t4   GB\t"), std::string::npos) << mode;
        EXPECT_NE(listed.out.find("after.txt\t"), std::string::npos) << mode;
    }

    const fs::path out = install.Dir() / "out";
    fs::create_directory(out);
    // A single archive's entries go straight into the destination.
    const auto saved = RunCli({"--dest", out, archive}, kRunSeconds);
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(ReadFile(out / "after.txt"), LargeArchive::kText);
    for (const char* name : {"zeros.bin", "deflated-zeros.bin"}) {
        EXPECT_EQ(fs::file_size(out / name), LargeArchive::kZerosSize) << name;
        EXPECT_EQ(FileCrc32(out / name), large.zerosCrc) << name;
    }
    fs::remove_all(out);

    // A copy cut inside the first entry gives that entry up to the cut.
    const std::uint64_t cut = large.zerosDataStart + 0x100000123;
    fs::resize_file(archive, cut);
    fs::create_directory(out);
    const auto partial = RunCli({"--mode", "advance", "--dest", out, archive}, kRunSeconds);
    EXPECT_EQ(partial.status, 3) << partial.err;
    EXPECT_NE(partial.err.find("\n  zeros.bin: cut short, " +
                               std::to_string(cut - large.zerosDataStart) + " bytes written\n"),
              std::string::npos)
        << partial.err;
    EXPECT_EQ(fs::file_size(out / "zeros.bin"), cut - large.zerosDataStart);
}

}  // namespace
}  // namespace kelvaro::test
