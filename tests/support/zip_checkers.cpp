/*
 * Runs outside ZIP tools on an archive through the shell and joins their complaints into one
 * string, which stays empty when all of them succeed. The two public functions build the command
 * lines from quoted paths and passwords; Failure runs each one and turns its exit status into
 * text, nothing or an exception. A tool that reports a failure doesn't keep the others from
 * running, but one that can't be found throws.
 */
#include "tests/support/zip_checkers.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <stdexcept>

#include "tests/support/seven_zip.h"

namespace kelvaro::test {
namespace {

// Single quotes keep everything literal except a single quote, which is closed, escaped and
// reopened: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The command's output when it fails, with the command; nothing when it succeeds.
std::string Failure(const std::string& command) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
    std::string output;
    std::array<char, 4096> block{};
    while (std::fgets(block.data(), block.size(), pipe) != nullptr) output += block.data();
    const int status = ::pclose(pipe);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    // 127 is the shell's status for a command it can't find.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        throw std::runtime_error("not installed: " + command);
    return "$ " + command + "\n" + output;
}

std::string Python(const std::filesystem::path& path, bool test) {
    // testzip returns the first bad entry's name or None. Given a string, sys.exit prints it to
    // stderr and exits with 1, so Failure sees both.
    const std::string script = test ? "import sys, zipfile\n"
                                      "bad = zipfile.ZipFile(sys.argv[1]).testzip()\n"
                                      "sys.exit('first bad entry: %s' % bad if bad else 0)\n"
                                    : "import sys, zipfile\n"
                                      "zipfile.ZipFile(sys.argv[1]).infolist()\n";
    return Failure("python3 -c " + Quoted(script) + " " + Quoted(path.string()));
}

}  // namespace

std::string ZipCheckerFailures(const std::filesystem::path& path, const std::string& password) {
    const std::string archive = Quoted(path.string());
    const std::string unzipPassword = password.empty() ? "" : "-P " + Quoted(password) + " ";
    const std::string sevenPassword = "-p" + Quoted(password) + " ";
    return Failure("unzip -t " + unzipPassword + archive) +
           Failure(Quoted(SevenZipProgram()) + " t " + sevenPassword + archive) +
           Python(path, password.empty());
}

std::string SevenZipOnlyFailures(const std::filesystem::path& path) {
    const std::string archive = Quoted(path.string());
    return Failure("unzip -l " + archive) +
           Failure(Quoted(SevenZipProgram()) + " t -p " + archive) + Python(path, false);
}

}  // namespace kelvaro::test
