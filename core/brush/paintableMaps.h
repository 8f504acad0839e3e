#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velloran {

// A setting the maps panel offers for painting: the param of the first graph node of nodeType.
struct PaintableMap {
    std::string key;
    std::string label;
    std::string nodeType;
    std::string param;
    std::string help;
};

// The paintable settings (density, width, length, clump, curl, noise, flyaways), built once on
// first use and read-only afterwards; any thread.
const std::vector<PaintableMap>& paintableMaps();
// The row of that key, or null.
const PaintableMap* paintableMap(const std::string& key);
std::size_t paintableMapCount();

} // namespace velloran
