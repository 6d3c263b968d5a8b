/*
 * Looks values up in an INI-style file and rewrites that file one value at a time. ConfigFolders
 * sets the search order, SettingsFile picks the first folder that holds the file, and ReadSetting
 * parses it there. WriteSetting takes its lines from that same file but writes to the first folder
 * in the order, so once it succeeds the new file is the one found from then on. Nothing is cached
 * between calls.
 */
#include "platform/settings.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <vector>

namespace kelvaro::platform {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLongestValue = 259;  // UTF-16 units, the terminator not counted

// An unset variable counts as an empty one, so callers need a single test; std::string must not be
// built from the null that getenv returns.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The order is the priority: the user's folder, then the XDG_CONFIG_DIRS entries from left to
// right. With neither XDG_CONFIG_HOME nor HOME set, the list starts with a system folder, and
// WriteSetting then writes there.
std::vector<fs::path> ConfigFolders() {
    std::vector<fs::path> folders;
    if (const auto home = Environment("XDG_CONFIG_HOME"); !home.empty())
        folders.emplace_back(home);
    else if (const auto userHome = Environment("HOME"); !userHome.empty())
        folders.push_back(fs::path(userHome) / ".config");
    std::string dirs = Environment("XDG_CONFIG_DIRS");
    if (dirs.empty()) dirs = "/etc/xdg";
    // Empty entries are skipped: "/a::/b" gives "/a" for 0 to 2, nothing at 3, then "/b" for 4 to
    // 6, and start = 7 ends the loop.
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (end > start) folders.emplace_back(dirs.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

// The result is a view into text and lasts no longer than the string behind it. The \r is cut
// because getline leaves it on lines that end in CRLF.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    // Blank text has no first character, and substr would throw on npos.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// QSettings puts a value in double quotes when it has leading or trailing blanks
// or separators, escaping quotes and backslashes inside.
std::string Unquoted(std::string_view value) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(value);
    std::string text;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        // A backslash is dropped and the next character taken as it is, so "a\"b" in quotes yields
        // a"b. One directly before the closing quote has nothing left to escape and is kept.
        if (value[i] == '\\' && i + 2 < value.size()) ++i;
        text += value[i];
    }
    return text;
}

// Counts without converting: "é" (C3 A9) is one unit, a four-byte character such as F0 9F 98 80 is
// two. Continuation bytes add nothing.
std::size_t Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) ++units;  // a character starts here
        if (byte >= 0xF0) ++units;           // and needs a surrogate pair
    }
    return units;
}

// Read by hand: Debian's libinih cuts lines at 200 bytes, shorter than the
// paths this file holds.
std::optional<std::string> ValueInFile(const fs::path& file, std::string_view valueName) {
    // A file that does not open fails at the first getline and ends as nullopt, just like a
    // missing value.
    std::ifstream stream(file);
    std::string line;
    bool inGeneral = false;
    while (std::getline(stream, line)) {
        const std::string_view text = Trimmed(line);
        if (text.empty() || text.front() == ';' || text.front() == '#') continue;
        if (text.front() == '[') {
            inGeneral = text == "[General]";
            continue;
        }
        // The first equals sign splits the line, so a value may hold more of them: "A=x=y" reads
        // as "x=y".
        const auto equals = text.find('=');
        if (!inGeneral || equals == std::string_view::npos) continue;
        if (Trimmed(text.substr(0, equals)) == valueName)
            return Unquoted(Trimmed(text.substr(equals + 1)));
    }
    return std::nullopt;
}

// A commented-out setting does not match, since its marker is part of the name compared: ";A=1"
// has the name ";A".
bool IsValueLine(std::string_view line, std::string_view valueName) {
    const std::string_view text = Trimmed(line);
    const auto equals = text.find('=');
    return equals != std::string_view::npos && Trimmed(text.substr(0, equals)) == valueName;
}

// The file's lines with the value set: replaced where the [General] section
// has it, else added at the section's head (a section made when missing).
std::vector<std::string> WithValue(std::vector<std::string> lines, std::string_view valueName,
                                   std::string_view value) {
    const std::string setting = std::string(valueName) + "=" + std::string(value);
    std::optional<std::size_t> general;
    bool inGeneral = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view text = Trimmed(lines[i]);
        if (!text.empty() && text.front() == '[') {
            inGeneral = text == "[General]";
            if (inGeneral && !general) general = i;
            continue;
        }
        if (inGeneral && IsValueLine(text, valueName)) {
            // Replaces the first match, which is also the one ValueInFile returns, so the new
            // value is what the next read finds.
            lines[i] = setting;
            return lines;
        }
    }
    if (!general) {
        lines.insert(lines.begin(), "[General]");
        general = 0;
    }
    // Right after the header the line is sure to be inside the section. Setting B to 2 in
    // "[Other]", "X=1" gives "[General]", "B=2", "[Other]", "X=1".
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*general + 1), setting);
    return lines;
}

}  // namespace

fs::path SettingsFile() {
    const std::string name = std::string(SettingsKey) + ".conf";
    for (const auto& folder : ConfigFolders()) {
        std::error_code error;
        if (fs::is_regular_file(folder / name, error)) return folder / name;
    }
    return {};
}

std::string ReadSetting(std::string_view valueName) {
    const fs::path file = SettingsFile();
    if (file.empty()) return {};
    std::string value = ValueInFile(file, valueName).value_or("");
    return Utf16Length(value) > kLongestValue ? std::string() : value;
}

bool WriteSetting(std::string_view valueName, std::string_view value) {
    const std::vector<fs::path> folders = ConfigFolders();
    if (folders.empty()) return false;
    const fs::path target = folders.front() / (std::string(SettingsKey) + ".conf");
    std::vector<std::string> lines;
    if (const fs::path current = SettingsFile(); !current.empty()) {
        std::ifstream stream(current);
        for (std::string line; std::getline(stream, line);) lines.push_back(line);
    }
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    // In the same folder as the target, so that the rename stays within one file system and
    // replaces the old file in one step.
    const fs::path partial = fs::path(target.native() + ".partial");
    {
        std::ofstream stream(partial, std::ios::trunc);
        for (const std::string& line : WithValue(std::move(lines), valueName, value))
            stream << line << '\n';
        // Closing flushes the buffer, so a full disk shows in the stream state before the rename.
        // A folder that could not be created shows here as well, as a stream that never opened.
        stream.close();
        if (!stream) {
            fs::remove(partial, error);
            return false;
        }
    }
    fs::rename(partial, target, error);
    return !error;
}

}  // namespace kelvaro::platform
