#pragma once

#include <string>

namespace velloran {

// One row of the preset catalogue behind the presets menu.
struct PresetEntry {
    std::string name;        // the file's stem, the key under which it is applied
    std::string title;       // "about"."title", else presetTitle(name)
    std::string description; // "about"."description"; "Cannot be read: ..." for a broken file
    std::string category;    // "about"."category"
    std::string path;        // full path, '/' separators
};

} // namespace velloran
