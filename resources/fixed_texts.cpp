/*
 * Locates the program's skin files and help page relative to the running executable. The skin
 * folder is worked out on first use and then kept, unless SetSkinFolder has put another in its
 * place.
 */
#include "resources/fixed_texts.h"

#include <optional>
#include <system_error>

namespace kelvaro {
namespace {

// Empty until a folder is set or worked out. An empty path counts as set, so a failed lookup is
// not tried again.
std::optional<std::filesystem::path>& SkinFolderOverride() {
    static std::optional<std::filesystem::path> folder;
    return folder;
}

std::filesystem::path SkinFolderOfRunningProgram() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return SkinFolderBeside(executable);
}

}  // namespace

// Works on the text alone, without touching the disk: "/usr/bin/app" gives "/usr/share/Kelvaro".
std::filesystem::path SkinFolderBeside(const std::filesystem::path& executable) {
    return (executable.parent_path() / ".." / "share" / "Kelvaro").lexically_normal();
}

const std::filesystem::path& SkinFolder() {
    auto& folder = SkinFolderOverride();
    if (!folder) folder = SkinFolderOfRunningProgram();
    return *folder;
}

void SetSkinFolder(std::filesystem::path folder) {
    SkinFolderOverride() = std::move(folder);
}

// fileName must bring its own leading slash, since none is added between the two parts.
std::filesystem::path SkinFile(std::string_view fileName) {
    // Plain concatenation: an empty folder gives a path at the root, which is
    // simply missing, as the Windows build's "\file.bmp" was.
    return std::filesystem::path(SkinFolder().native() + std::string(fileName));
}

std::filesystem::path HelpManual(std::string_view filePath) {
    std::error_code ignored;
    if (!filePath.empty()) {
        const auto own = std::filesystem::path(filePath) / HelpIndexPage;
        if (std::filesystem::is_regular_file(own, ignored)) return own;
    }
    // Without this test an empty folder would leave just the page name, looked up in the working
    // directory.
    if (SkinFolder().empty()) return {};
    const auto installed = SkinFolder() / HelpIndexPage;
    return std::filesystem::is_regular_file(installed, ignored) ? installed
                                                                : std::filesystem::path();
}

}  // namespace kelvaro
