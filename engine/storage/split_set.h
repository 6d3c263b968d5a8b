#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kelvaro {

// One part of an archive split into several files, as it stands on disk.
struct SetPart {
    std::filesystem::path path;
    bool present = false;
    std::uint64_t length = 0;  // the bytes the file holds; 0 when missing
    // The bytes it lacks at its end, as far as the lengths of the other parts
    // tell: all of it when missing, nothing for a whole part.
    std::uint64_t lacking = 0;
};

// The files that make up the archive chosen, in the order their bytes follow
// one another. A split archive (PKWARE's spanning) is name.z01, name.z02...
// with name.zip last, its records naming the part each entry starts on; a
// set of volumes is name.001, name.002... (or name.zip.001...), one archive
// cut into pieces with no record of the cut. An ordinary archive is a set of
// one part.
struct SplitSet {
    enum class Kind { Single, Spanned, Volumes };
    Kind kind = Kind::Single;
    std::vector<SetPart> parts;
};

// The set the chosen file belongs to: the parts found beside it, and in their
// place those its neighbours and the end record of name.zip say are missing
// (name.zip counts the parts before it in its disk number). Only the chosen
// file's folder is looked at; an ordinary archive costs one look for a
// name.z01 and a read of its own tail.
SplitSet FindSplitSet(const std::filesystem::path& chosen);

// The part that stands for the chosen file's set in a list of archives, so
// that a set is listed once whichever part was chosen: name.zip of a split
// archive, else the first part present; the chosen file when it is no part.
std::filesystem::path SetName(const std::filesystem::path& chosen);

}  // namespace kelvaro
