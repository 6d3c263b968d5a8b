#include "engine/extraction/output_folders.h"

#include <algorithm>

#include "engine/records/entry_path.h"
#include "platform/filesystem.h"

namespace kelvaro {

namespace {

// An eighth of what the process may hold open: the archive being read, the
// file being written, the other thread's folders and the program's own
// descriptors keep the rest.
std::size_t FoldersToKeep() {
    constexpr std::uint64_t kFewest = 16;
    constexpr std::uint64_t kMost = 4096;
    return static_cast<std::size_t>(std::clamp(platform::OpenFileLimit() / 8, kFewest, kMost));
}

}  // namespace

OutputFolders::Found OutputFolders::Get(const std::filesystem::path& destination,
                                        const std::string& relative, OutputNames* made,
                                        const GivesWay& givesWay) {
    if (!root_ || destination.native() != destination_.native()) {
        Clear();
        foldersToKeep_ = FoldersToKeep();
        ForceDirectory(destination);
        root_ = platform::Folder::Open(destination);
        destination_ = destination;
    }
    // The paths entries give are normal already: most are found as they come.
    if (Kept* kept = Find(relative)) return {kept->folder, kept->madeByWriting};
    std::filesystem::path normal = std::filesystem::path(relative).lexically_normal();
    // A folder entry's name ends with its separator.
    if (!normal.empty() && !normal.has_filename()) normal = normal.parent_path();
    return Beneath(normal, made, givesWay);
}

OutputFolders::Kept* OutputFolders::Find(const std::string& relative) {
    const auto found = kept_.find(relative);
    if (found == kept_.end()) return nullptr;
    if (inUseOrder_.begin() != found->second.inUseOrder)
        inUseOrder_.splice(inUseOrder_.begin(), inUseOrder_, found->second.inUseOrder);
    return &found->second;
}

OutputFolders::Found OutputFolders::Beneath(const std::filesystem::path& relative,
                                            OutputNames* made, const GivesWay& givesWay) {
    if (relative.empty() || relative == ".") return {*root_, false};
    if (Kept* kept = Find(relative.native())) return {kept->folder, kept->madeByWriting};
    // Node-based: a folder handed out stays where it is while others are added.
    const platform::Folder& parent = Beneath(relative.parent_path(), made, givesWay).folder;
    const std::string name = relative.filename().string();
    const std::string path = JoinedPath(destination_.native(), relative.native());
    bool madeNow = false;
    platform::Folder folder;
    try {
        folder = parent.MakeChild(name, madeNow);
    } catch (const platform::FileError&) {
        if (!givesWay || !givesWay(path) || !parent.RemoveEmptyFile(name)) throw;
        folder = parent.MakeChild(name, madeNow);
    }
    if (made && madeNow) made->RecordFolderMade(path);
    MakeRoom();
    inUseOrder_.push_front(relative.native());
    // Made by the other copy writing beside this one, when it recorded so.
    const bool madeByWriting = madeNow || (made && made->FolderMade(path));
    Kept& kept = kept_.emplace(relative.native(), Kept{std::move(folder), madeByWriting,
                                                      inUseOrder_.begin()})
                     .first->second;
    return {kept.folder, kept.madeByWriting};
}

void OutputFolders::MakeRoom() {
    if (kept_.size() < foldersToKeep_) return;
    kept_.erase(inUseOrder_.back());
    inUseOrder_.pop_back();
}

void OutputFolders::Clear() noexcept {
    kept_.clear();
    inUseOrder_.clear();
    root_.reset();
    destination_.clear();
}

}  // namespace kelvaro
