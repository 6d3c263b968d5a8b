#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/extraction/output_names.h"
#include "platform/folder.h"

namespace kelvaro {

// The folders an archive's entries are written into, held open while the
// archive is written, so that the entries of one folder reach it without a
// system call. Archives list their entries in any order (some writers go
// round their folders one file at a time), so the folders used most lately
// are kept, as many as the process may keep open with room to spare; a folder
// not kept is reached again from the nearest one that is.
class OutputFolders {
public:
    // Whether the file standing at a path where a folder is needed may be
    // removed for it (it must be an empty file).
    using GivesWay = std::function<bool(const std::filesystem::path& path)>;

    struct Found {
        const platform::Folder& folder;
        // Made by the writing (this or another copy recording into made),
        // not found: whatever stands in it, the writing put there.
        bool madeByWriting;
    };

    // The folder at relative beneath destination, made (every missing level)
    // when missing; each level made is recorded in made, when given. The
    // destination itself may be reached through links; nothing beneath it
    // is. The folder stays valid until the next call. Throws
    // platform::FileError when a level cannot be made or opened.
    Found Get(const std::filesystem::path& destination, const std::string& relative,
              OutputNames* made = nullptr, const GivesWay& givesWay = {});
    // Lets every folder go.
    void Clear() noexcept;

private:
    struct Kept {
        platform::Folder folder;
        bool madeByWriting = false;
        std::list<std::string>::iterator inUseOrder;
    };

    // relative is lexically normal, without a trailing separator.
    Found Beneath(const std::filesystem::path& relative, OutputNames* made,
                  const GivesWay& givesWay);
    // The kept folder at relative, as its entries name it (most ask for the
    // folder the one before asked for), or none.
    Kept* Find(const std::string& relative);
    void MakeRoom();

    std::filesystem::path destination_;
    std::optional<platform::Folder> root_;
    std::unordered_map<std::string, Kept> kept_;
    // The kept folders' paths, the one used last first: an archive of more
    // folders than are kept lets one go at every new folder, which must not
    // cost a look at every folder kept.
    std::list<std::string> inUseOrder_;
    std::size_t foldersToKeep_ = 0;
};

}  // namespace kelvaro
