#pragma once

#include <filesystem>
#include <optional>

class QWidget;

namespace kelvaro {

// Asks for the folder that a save goes to and checks it: a folder that cannot
// be written ends the choice silently, one without a file-system path after
// the message "Saving path doesn't exist, select another path for saving ".
// nullopt when the save does not go ahead.
std::optional<std::filesystem::path> ChooseDestination(QWidget* owner);

// Whether a file can be created in `folder`: creates "1.txt" there as a new
// file and removes it again. A "1.txt" that is already there is left exactly
// as it is, and a probe of another, unused name decides instead.
bool CanCreateFilesIn(const std::filesystem::path& folder);

}  // namespace kelvaro
