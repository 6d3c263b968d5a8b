/*
 * Runs the command-line program through the shell under a time limit and returns its exit status
 * with both captured output streams.
 */
#include "tests/cli/cli_run.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/temp_dir.h"

namespace kelvaro::test {

namespace {

std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    // A quote cannot stand inside single quotes, so the word is closed, the quote escaped and the
    // word reopened: a'b becomes 'a'\''b'.
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& arguments, int timeoutSeconds) {
    TempDir capture;
    std::string command =
        "timeout -k 5 " + std::to_string(timeoutSeconds) + " " + Quoted(TARNWICK_CLI);
    for (const auto& argument : arguments) command += " " + Quoted(argument);
    command +=
        " <"
        "/dev/null >" +
        Quoted(capture / "out") + " 2>" + Quoted(capture / "err");
    const int raw = std::system(command.c_str());
    CliResult result;
    // -1 means that the shell itself did not exit normally.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadFile(capture / "out");
    result.err = ReadFile(capture / "err");
    return result;
}

}  // namespace kelvaro::test
