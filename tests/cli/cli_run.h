#pragma once

#include <string>
#include <vector>

namespace kelvaro::test {

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built tarnwick-cli with the arguments (each passed as one word) in
// this process's environment, standard input closed. A run that is still going
// after timeoutSeconds is killed and reports status 124, so a hang fails the test.
CliResult RunCli(const std::vector<std::string>& arguments, int timeoutSeconds = 120);

}  // namespace kelvaro::test
