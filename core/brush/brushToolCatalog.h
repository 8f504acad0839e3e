#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

// The groups of the tool rail, in rail order.
enum class BrushGroup : int32_t { create = 0, shape = 1, trim = 2, paint = 3, guides = 4 };

// One brush tool a host offers.
struct BrushToolInfo {
    std::string key; // lower case ASCII, unique; a tool kind, brush mode, "select" or "freeze"
    std::string label;
    BrushGroup group = BrushGroup::create;
    int32_t order = 0; // the row's index in the catalogue
    std::string icon;  // the icon's name; the key in every row
    float defaultStrength = 1.0f;
    bool worksBothWays = false; // a negative strength means something
    std::string help;
    std::vector<std::string> settings; // setting catalogue keys shown, in display order

    // Whether the tool shows the setting (exact key).
    bool shows(const std::string& setting) const;
};

// The 21 tools in rail order, built on first use (thread-safe) and read-only afterwards;
// references and pointers into it stay valid until exit.
const std::vector<BrushToolInfo>& brushToolCatalog();
// The row of exactly that key (case-sensitive), or null.
const BrushToolInfo* brushTool(const std::string& key);
// The rows of the group in catalogue order; none for a value outside the enumeration.
std::vector<const BrushToolInfo*> brushToolsInGroup(BrushGroup group);

// Create, Shape, Trim, Paint, Guides.
const std::vector<BrushGroup>& brushGroups();
// "Create" ... "Guides"; empty for any other value.
std::string brushGroupName(BrushGroup group);

} // namespace velloran
