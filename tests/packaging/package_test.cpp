// The Debian package as apt-get would install it: its files, its control
// fields with the libraries dpkg-shlibdeps found, and metadata the desktop's
// software centres and file managers accept.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/temp_dir.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;

// A status of -1 stands until the command has been run and waited for, so a pipe that never opened
// cannot pass for success.
struct Output {
    int status = -1;
    std::string text;
};

// Runs a shell command line and returns its standard output.
Output Shell(const std::string& command) {
    Output output;
    // The deleter closes the pipe if appending to the text throws.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return output;
    std::array<char, 4096> block{};
    // The loop ends when fread returns 0, at the end of the output or on an error.
    while (const std::size_t got = std::fread(block.data(), 1, block.size(), pipe.get()))
        output.text.append(block.data(), got);
    // Released first, so that pclose runs once and its result is kept, which the deleter would
    // drop. It is a wait status: 0 means the command exited with 0.
    output.status = pclose(pipe.release());
    return output;
}

TEST(DebianPackage, HoldsTheProgramsTheirDesktopFilesAndValidMetadata) {
    // The build folder reaches the script through its environment. Error output is dropped, as the
    // text read back is the script's standard output.
    const Output built = Shell("KELVARO_PACKAGE_BUILD='" KELVARO_PACKAGE_BUILD
                               "' bash '" KELVARO_SOURCE_DIR "/scripts/package.sh' 2>/dev/null");
    ASSERT_EQ(built.status, 0);
    // The script's first line is taken as the package's path; without a line break, find gives
    // npos and the whole text is used.
    const std::string deb = built.text.substr(0, built.text.find('\n'));
    ASSERT_TRUE(fs::path(deb).filename().string().starts_with("kelvaro_")) << built.text;

    const std::string info = Shell("dpkg-deb --info '" + deb + "'").text;
    EXPECT_NE(info.find("Package: kelvaro"), std::string::npos) << info;
    EXPECT_NE(info.find("libqt6widgets6"), std::string::npos) << "found by dpkg-shlibdeps";
    EXPECT_NE(info.find("Suggests: python3-nautilus"), std::string::npos) << info;

    const std::string contents = Shell("dpkg-deb --contents '" + deb + "'").text;
    // The line break added to each name makes it match at the end of a listing line, so a longer
    // name that starts the same does not count.
    for (const char* file :
         {"./usr/bin/Tarnwick", "./usr/bin/tarnwick-cli", "./usr/share/man/man1/tarnwick-cli.1",
          "./usr/share/applications/kelvaro.desktop", "./usr/share/metainfo/kelvaro.metainfo.xml",
          "./usr/share/Kelvaro/help/index.html",
          "./usr/share/nautilus-python/extensions/kelvaro_repair_nautilus.py"}) {
        EXPECT_NE(contents.find(std::string(file) + "\n"), std::string::npos) << file;
    }
    const auto menu =
        contents.find("./usr/share/kio/servicemenus/kelvaro-repair-servicemenu.desktop");
    ASSERT_NE(menu, std::string::npos);
    // Steps back to the start of the listing line and takes its first ten characters, the mode
    // column. On the very first line rfind gives npos, and npos + 1 wraps to 0, which is right as
    // well.
    EXPECT_EQ(contents.substr(contents.rfind('\n', menu) + 1, 10), "-rwxr-xr-x")
        << "Dolphin runs only executable service menus";
    // The command line's completion, once the source tree has one.
    if (fs::exists(KELVARO_SOURCE_DIR "/cli/tarnwick-cli.bash")) {
        EXPECT_NE(contents.find("./usr/share/bash-completion/completions/tarnwick-cli"),
                  std::string::npos);
    }

    // Unpacked into a temporary folder, which needs no root rights and leaves the system's package
    // database alone.
    const TempDir root;
    ASSERT_EQ(Shell("dpkg-deb -x '" + deb + "' '" + root.Path().string() + "'").status, 0);
    const fs::path share = root / "usr/share";
    // Judged by exit status alone, and without network access, so the result does not hang on
    // reachable links.
    EXPECT_EQ(Shell("appstreamcli validate --no-net '" +
                    (share / "metainfo/kelvaro.metainfo.xml").string() + "' >/dev/null 2>&1")
                  .status,
              0);
    EXPECT_EQ(
        Shell("desktop-file-validate '" + (share / "applications/kelvaro.desktop").string() + "'")
            .status,
        0);
    const std::string entry = ReadFile(share / "applications/kelvaro.desktop");
    // %F lets the desktop pass several selected files to one start of the program.
    EXPECT_NE(entry.find("Exec=\"/usr/bin/Tarnwick\" %F"), std::string::npos) << entry;
    // Both file managers must offer the action under the same words.
    const std::string serviceMenu =
        ReadFile(share / "kio/servicemenus/kelvaro-repair-servicemenu.desktop");
    EXPECT_NE(serviceMenu.find("Name=Repair with Tarnwick"), std::string::npos);
    EXPECT_NE(ReadFile(share / "nautilus-python/extensions/kelvaro_repair_nautilus.py")
                  .find("\"Repair with Tarnwick\""),
              std::string::npos);
}

}  // namespace
}  // namespace kelvaro::test
