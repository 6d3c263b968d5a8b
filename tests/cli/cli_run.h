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
// this process's environment, standard input closed.
CliResult RunCli(const std::vector<std::string>& arguments);

}  // namespace kelvaro::test
