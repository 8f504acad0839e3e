#pragma once

#include <QString>

#include <string>
#include <vector>

namespace velloran::app::theme {

// One brush tool the user interface offers.
struct BrushListEntry {
    std::string mode; // the tool's key
    std::string icon; // the icon's name
    std::string tip;  // label + ": " + help
    int group = 0;    // 0 create, 1 shape, 2 trim, 3 paint, 4 guides
};

// The brush catalogue's tools in rail order, without "select".
std::vector<BrushListEntry> makeBrushList();
// makeBrushList, built once on first use.
const std::vector<BrushListEntry>& brushList();
// The entry of that mode, or null.
const BrushListEntry* findBrush(const std::string& mode);
// The catalogue's label of a tool (also "select"), else the mode with its first letter upper
// case; empty for an empty mode.
QString brushLabel(const std::string& mode);

} // namespace velloran::app::theme
