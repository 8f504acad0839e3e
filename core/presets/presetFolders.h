#pragma once

#include <string>
#include <vector>

namespace velloran {

// The folders searched for presets, first to last: the non-empty ';'-separated pieces of
// VELLORAN_PRESET_PATH as they stand, then the user folder and the built-in folder when not empty.
std::vector<std::string> presetFolders(const std::string& userFolder,
                                       const std::string& builtInFolder);

// VELLORAN_USER_PRESETS when set and not empty, else the user profile's
// "Documents/maya/velloran/presets" with '/' separators (the folder the other host shares);
// empty when there is no profile.
std::string userPresetFolder();

// The path ('/' separators) of the first folder's regular file name + ".json"; empty when none
// has it, and for a name checkPresetName refuses, so that a name from outside never reaches a
// file beyond the folders.
std::string presetFilePath(const std::string& name, const std::vector<std::string>& folders);

} // namespace velloran
