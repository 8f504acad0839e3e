#pragma once

#include "presets/PresetEntry.h"

#include <string>
#include <vector>

namespace velloran {

// The catalogue of the folders' "*.json" regular files, one row per stem (the first folder's
// file wins and a shadowed file is never opened), sorted by name in byte order. Missing or
// unreadable folders are skipped; a failure while stepping through an open folder throws the
// file system's error.
std::vector<PresetEntry> listPresetFiles(const std::vector<std::string>& folders);

// The row of one preset file: its "about" title, description and category where they are
// non-blank texts (trimmed); a file that cannot be read or is no JSON object keeps its stem
// title and gets the description "Cannot be read: " + the error's message.
PresetEntry readPresetEntry(const std::string& name, const std::string& path);

} // namespace velloran
