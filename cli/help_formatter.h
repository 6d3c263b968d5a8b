#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace kelvaro::cli {

// The help in the shape GNU tools give theirs, which help2man turns into the
// manual page: the usage line first, then the description, then one option
// per entry ("  -d, --dest DIR  ..."), its text wrapped at 80 columns, then
// the footer.
class HelpFormatter : public CLI::Formatter {
  public:
    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override;
    std::string make_usage(const CLI::App* app, std::string name) const override;
    std::string make_option(const CLI::Option* option, bool positional) const override;
    std::string make_positionals(const CLI::App*) const override { return {}; }
};

// "Usage: tarnwick-cli [OPTION]... ARCHIVE..."
std::string UsageLine();

}  // namespace kelvaro::cli
