/*
 * Lays out the help text in two columns: make_help joins the usage line, description, option
 * groups and footer, and make_option sets an option's names on the left and its wrapped
 * description from a fixed column on.
 */
#include "cli/help_formatter.h"

#include <sstream>
#include <vector>

namespace kelvaro::cli {

namespace {

constexpr std::size_t kDescriptionColumn = 26;
constexpr std::size_t kWidth = 80;

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// "-d, --dest DIR", long options alone lined up under the long ones.
std::string OptionNames(const CLI::Option* option) {
    std::string names;
    for (const std::string& name : option->get_snames()) names += "-" + name + ", ";
    // Four spaces take the place of a short name such as "-d, ".
    if (names.empty()) names = "    ";
    for (const std::string& name : option->get_lnames()) names += "--" + name + ", ";
    // Drops the ", " that follows the last name.
    names.resize(names.size() - 2);
    if (!option->get_option_text().empty()) names += " " + option->get_option_text();
    return names;
}

}  // namespace

std::string UsageLine() {
    return "Usage: tarnwick-cli [OPTION]... ARCHIVE...";
}

std::string HelpFormatter::make_help(const CLI::App* app, std::string name,
                                     CLI::AppFormatMode mode) const {
    return make_usage(app, name) + make_description(app) + make_groups(app, mode) + '\n' +
           make_footer(app);
}

std::string HelpFormatter::make_usage(const CLI::App*, std::string) const {
    return UsageLine() + '\n';
}

std::string HelpFormatter::make_option(const CLI::Option* option, bool) const {
    std::string help;
    std::string names = "  " + OptionNames(option);
    // Names that reach the descriptions' column put them on the next line.
    if (names.size() + 2 > kDescriptionColumn) {
        // Names of up to 24 characters, indent included, keep two spaces before column 26.
        // Clearing longer ones makes the next flush pad the whole column.
        help += names + '\n';
        names.clear();
    }
    std::string line;
    const auto flush = [&] {
        help += names + std::string(kDescriptionColumn - names.size(), ' ') + line + '\n';
        names.clear();
        line.clear();
    };
    for (const std::string& word : Words(option->get_description())) {
        // The 1 is the space before the word: 26 + 50 + 1 + 3 = 80 still fits. A word too long for
        // a line is not split.
        if (!line.empty() && kDescriptionColumn + line.size() + 1 + word.size() > kWidth) flush();
        line += (line.empty() ? "" : " ") + word;
    }
    // Writes the last line, and the names of an option without a description.
    flush();
    return help;
}

}  // namespace kelvaro::cli
