// Folders kept open for the entries written into them: an archive that goes
// round more folders than are kept still writes each file into its own folder,
// and the folders let go are closed.
#include "engine/extraction/output_folders.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;

std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

class LowOpenFileLimit {
  public:
    explicit LowOpenFileLimit(rlim_t soft) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        low.rlim_cur = soft;
        setrlimit(RLIMIT_NOFILE, &low);
    }
    ~LowOpenFileLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }

  private:
    rlimit saved_{};
};

TEST(OutputFolders, GoingRoundMoreFoldersThanAreKeptWritesEachFileInItsOwn) {
    TempDir dir;
    const std::size_t before = OpenDescriptors();
    const LowOpenFileLimit limit(before + 200);  // an eighth: about 25 folders kept
    OutputFolders folders;
    constexpr int kFolders = 60;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kFolders; ++i) {
            const fs::path relative = fs::path("d" + std::to_string(i)) / "inner";
            std::string name = "f" + std::to_string(round) + ".txt";
            folders.Get(dir.Path(), relative.native()).folder.CreateNewFile(name).Write("x", 1);
        }
    }
    for (int i = 0; i < kFolders; ++i) {
        for (const char* name : {"f0.txt", "f1.txt"}) {
            EXPECT_TRUE(fs::is_regular_file(dir / ("d" + std::to_string(i)) / "inner" / name))
                << i << " " << name;
        }
    }
    EXPECT_LE(OpenDescriptors(), before + 1 + (before + 200) / 8);
    folders.Clear();
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(OutputFolders, AFolderEntrysTrailingSeparatorNamesTheSameFolder) {
    TempDir dir;
    OutputFolders folders;
    std::string name = "a.txt";
    folders.Get(dir.Path(), "sub/").folder.CreateNewFile(name);
    name = "a.txt";
    folders.Get(dir.Path(), "sub").folder.CreateNewFile(name);
    EXPECT_EQ(name, "a (2).txt");
}

}  // namespace
}  // namespace kelvaro::test
