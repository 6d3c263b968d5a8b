#include "engine/records/entry_path.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/filesystem.h"

namespace kelvaro {
namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Appended whole, then mended in place: far cheaper than byte by byte for
// the names of a million entries, nearly none of which hold a control byte.
void AppendWithoutControlBytes(std::string& text, std::string_view component) {
    const std::size_t start = text.size();
    text += component;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) < 0x20 || text[i] == 0x7F) text[i] = '_';
    }
}

// The name without its drive part and leading separators.
std::string_view WithoutRoot(std::string_view name) {
    if (name.size() >= 2 && IsDriveLetter(name[0]) && name[1] == ':') name.remove_prefix(2);
    while (!name.empty() && name.front() == '\\') name.remove_prefix(1);
    return name;
}

// Calls visit with each "\"-separated component of the name, empty ones too.
template <typename Visit>
void ForEachComponent(std::string_view name, Visit visit) {
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('\\', start), name.size());
        visit(name.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

void UseBackslashes(std::string& name) {
    // A name holds few separators: each is found by a search that runs
    // through many bytes at a time.
    for (auto at = name.find('/'); at != std::string::npos; at = name.find('/', at + 1)) {
        name[at] = '\\';
    }
}

namespace {

// What a byte of a stored name is to IsOwnOutputText: most bytes are passed
// over with one look in this table.
enum class NameByte : std::uint8_t { Plain, Separator, Mended };

constexpr std::array<NameByte, 256> kNameBytes = [] {
    std::array<NameByte, 256> kinds{};
    for (std::size_t byte = 0; byte < 0x20; ++byte) kinds[byte] = NameByte::Mended;
    kinds[0x7F] = NameByte::Mended;
    // The name with "\" separators cannot tell this byte from a separator.
    kinds['\\'] = NameByte::Mended;
    kinds['/'] = NameByte::Separator;
    return kinds;
}();

// An empty, "." or ".." component, which the mapping drops.
bool IsDropped(std::string_view component) {
    return component.empty() || component == "." || component == "..";
}

}  // namespace

bool IsOwnOutputText(std::string_view storedName) {
    // A root or drive part is dropped too.
    if (WithoutRoot(storedName).size() != storedName.size() || storedName.starts_with('/')) {
        return false;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < storedName.size(); ++i) {
        switch (kNameBytes[static_cast<unsigned char>(storedName[i])]) {
            case NameByte::Plain: break;
            case NameByte::Mended: return false;
            case NameByte::Separator:
                if (IsDropped(storedName.substr(start, i - start))) return false;
                start = i + 1;
                break;
        }
    }
    // An empty last component is the separator that ends a folder's name, which is kept.
    const std::string_view last = storedName.substr(start);
    return last.empty() || !IsDropped(last);
}

bool LeavesFolder(std::string_view name) {
    bool leaves = false;
    ForEachComponent(WithoutRoot(name),
                     [&leaves](std::string_view component) { leaves |= component == ".."; });
    return leaves;
}

namespace {

// Appends RelativeOutputText(name) to text; true when the name leads outside
// the folder.
bool AppendOutputText(std::string& text, std::string_view name) {
    name = WithoutRoot(name);
    const std::size_t start = text.size();
    bool leaves = false;
    ForEachComponent(name, [&](std::string_view component) {
        if (component == "..") {
            leaves = true;
        } else if (!component.empty() && component != ".") {
            if (text.size() > start) text += '/';
            AppendWithoutControlBytes(text, component);
        }
    });
    // A name ending in a separator names a folder, which no file can replace.
    if (!name.empty() && name.back() == '\\' && text.size() > start) text += '/';
    return leaves;
}

void AppendSeparated(std::string& text, std::string_view folder) {
    text += folder;
    if (!folder.empty() && folder.back() != '/') text += '/';
}

}  // namespace

EntryOutputText RelativeOutputText(std::string_view name) {
    EntryOutputText result;
    FillRelativeOutputText(name, result);
    return result;
}

void FillRelativeOutputText(std::string_view name, EntryOutputText& target) {
    target.relative.clear();
    target.relative.reserve(name.size());
    target.leavesFolder = AppendOutputText(target.relative, name);
}

bool AssignOutputPath(std::string& path, std::string_view folder, std::string_view name) {
    path.clear();
    AppendSeparated(path, folder);
    return AppendOutputText(path, name);
}

std::string JoinedPath(std::string_view folder, std::string_view relative) {
    std::string joined;
    joined.reserve(folder.size() + 1 + relative.size());
    AppendSeparated(joined, folder);
    joined += relative;
    return joined;
}

bool LinkTargetStaysInside(const std::filesystem::path& linkFolder, std::string_view target) {
    if (target.empty() || target.front() == '/' || target.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t depth = 0;
    for (const auto& level : linkFolder) depth += !level.empty();
    bool descending = false;
    std::size_t start = 0;
    while (start <= target.size()) {
        const std::size_t end = std::min(target.find('/', start), target.size());
        const std::string_view component = target.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") continue;
        if (component != "..") {
            descending = true;
        } else if (descending || depth-- == 0) {
            return false;
        }
    }
    return true;
}

bool ForceDirectory(const std::filesystem::path& folder) {
    const std::filesystem::path trimmed =
        folder.has_filename() ? folder : folder.parent_path();
    if (trimmed.empty() || trimmed == trimmed.root_path() || platform::IsDirectory(trimmed)) {
        return true;
    }
    if (!ForceDirectory(trimmed.parent_path())) return false;
    return platform::MakeDirectory(trimmed) || platform::IsDirectory(trimmed);
}

}  // namespace kelvaro
