/*
 * Holds the fixed table of paintable settings and finds its rows by key. The lookup and the count
 * both go through paintableMaps, so whichever function is called first builds the table. The rows
 * then stay in place until the program exits, so pointers to them can be kept.
 */
#include "brush/paintableMaps.h"

#include <algorithm>

namespace velloran {

const std::vector<PaintableMap>& paintableMaps() {
    // Rows are filled by position: key, label, nodeType, param, help. The key may differ from the
    // param: "length" paints keep on a Length node, and "curl" paints affect.
    static const std::vector<PaintableMap> maps{
        {"density", "Density", "Scatter", "density",
         "Where hair grows: white the node's density, black no hair (Ctrl removes hair)"},
        {"width", "Width", "Width", "width",
         "How thick the hair is: white the node's width, black none (Ctrl thins it)"},
        {"length", "Length", "Length", "keep",
         "How much of each strand is kept: white all of it, black none (Ctrl shortens)"},
        {"clump", "Clump strength", "Clump", "strength",
         "How tightly strands clump: white the node's strength, black loose"},
        {"curl", "Curl", "Curl", "affect", "Where the curls go: white curled, black straight"},
        {"noise", "Noise amplitude", "Noise", "amplitude",
         "How much noise: white the node's amplitude, black smooth"},
        {"flyaways", "Flyaways", "Flyaway", "fraction",
         "Where strays leave the flow: white the node's share of strays, black none"},
    };
    return maps;
}

// The match is exact and case-sensitive, so "density" is found while "Density" gives null.
const PaintableMap* paintableMap(const std::string& key) {
    const std::vector<PaintableMap>& maps = paintableMaps();
    const auto found = std::find_if(maps.begin(), maps.end(),
                                    [&](const PaintableMap& map) { return map.key == key; });
    return found == maps.end() ? nullptr : &*found;
}

std::size_t paintableMapCount() { return paintableMaps().size(); }

} // namespace velloran
