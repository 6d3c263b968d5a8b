// The bash completion of tarnwick-cli, run by bash as the shell runs it.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "tests/cli/cli_run.h"
#include "tests/support/temp_dir.h"

namespace kelvaro::test {
namespace {

// Text after the last line feed is dropped. The set loses order and duplicates, so comparisons
// depend only on what is offered.
std::set<std::string> Lines(const std::string& text) {
    std::set<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.insert(text.substr(at, end - at));
    return lines;
}

// What completing the last of words offers, in folder.
std::set<std::string> Complete(const std::filesystem::path& folder, const std::string& words) {
    // The script and its output get a folder of their own; in the completed folder they could turn
    // up among the offers.
    TempDir capture;
    // The words are pasted in unquoted for bash to split, so '' is an empty word. "-m ''" makes
    // three words with the program's name, and the index of the last is 2.
    const std::string script = "cd '" + folder.native() +
                               "' && source '" BASH_COMPLETION "' && COMP_WORDS=(tarnwick-cli " +
                               words + ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && " +
                               "_tarnwick_cli && printf '%s\\n' \"${COMPREPLY[@]}\"";
    // The outer shell reads the script from a file, so its quotes need no second escaping.
    const std::string command = "bash -c \"$(cat '" + (capture / "script").native() + "')\" >'" +
                                (capture / "out").native() + "' 2>&1";
    capture.Write("script", script);
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(capture / "out");
    std::set<std::string> offered = Lines(ReadFile(capture / "out"));
    // With no offers, printf still prints one empty line.
    offered.erase("");
    return offered;
}

TEST(TarnwickCliCompletion, OffersOptionsModesCodePagesFoldersAndZipArchives) {
    TempDir dir;
    dir.Write("a.zip", "");
    dir.Write("B.ZIP", "");
    dir.Write("notes.txt", "");
    std::filesystem::create_directory(dir / "sub");

    EXPECT_EQ(Complete(dir.Path(), "--mo"), std::set<std::string>{"--mode"});
    EXPECT_EQ(Complete(dir.Path(), "-m ''"), (std::set<std::string>{"quick", "advance"}));
    EXPECT_EQ(Complete(dir.Path(), "--mode a"), std::set<std::string>{"advance"});
    EXPECT_TRUE(Complete(dir.Path(), "--code-page CP125").contains("CP1252"));
    EXPECT_EQ(Complete(dir.Path(), "-d ''"), std::set<std::string>{"sub"});
    // The extension matches in either case, folders are offered to descend into, and notes.txt is
    // left out.
    EXPECT_EQ(Complete(dir.Path(), "-t ''"), (std::set<std::string>{"a.zip", "B.ZIP", "sub"}));

    // Every option the help names, and nothing else: the names stand before
    // the descriptions' column.
    std::set<std::string> inHelp;
    for (const std::string& line : Lines(RunCli({"--help"}).out)) {
        if (!line.starts_with("  -") && !line.starts_with("      --")) continue;
        // "  -m, --mode quick|advance" fills exactly 26 characters. It yields -m, with its comma
        // cut off, and --mode; the value's name has no leading hyphen and is skipped.
        std::istringstream names(line.substr(0, 26));
        for (std::string name; names >> name;)
            if (name.starts_with('-')) inHelp.insert(name.substr(0, name.find(',')));
    }
    EXPECT_EQ(Complete(dir.Path(), "-"), inHelp);
}

}  // namespace
}  // namespace kelvaro::test
