#pragma once

#include "cards/CardMapPreset.h"

#include <optional>
#include <string>
#include <vector>

namespace velloran {

// VELLORAN_USER_CARD_PRESETS when set and not empty; else the user's profile folder joined with
// Documents/Velloran/card_presets ('/' separators); else "" (no user folder).
std::string userCardPresetFolder();

// The entries of VELLORAN_CARD_PRESET_PATH (';'-separated, trimmed, empty ones dropped), then
// the user folder when there is one.
std::vector<std::string> cardPresetFolders();

// The trimmed name with every byte other than ASCII letters and digits, space, '(', ')', '-',
// '_' and bytes from 0x80 up turned into '_', plus ".json".
std::string cardPresetFileName(const std::string& name);

// The built-in presets, then the valid preset files of the search folders sorted by lower-cased
// name. A name (ignoring case) already taken by a built-in or an earlier folder or path (paths
// in UTF-16 order within a folder) is skipped; unreadable folders and files are skipped.
std::vector<CardMapPreset> cardMapPresets();

// The listed preset of exactly that name, else the first whose name matches ignoring case and
// surrounding blanks.
std::optional<CardMapPreset> findCardMapPreset(const std::string& name);

// Writes the preset (name trimmed) into the user folder, replacing its earlier files there, and
// returns the path written. Throws std::runtime_error for a built-in or "Custom" name, an
// invalid preset, no user folder or "can't write <path>"; a failed write leaves every file.
std::string saveCardMapPreset(const CardMapPreset& preset);

// Removes the user-folder files of the named preset; whether one was removed.
bool deleteCardMapPreset(const std::string& name);

// The listed presets as a compact JSON array for hosts, with "builtin" and "path".
std::string cardMapPresetsJson();

} // namespace velloran
