/*
 * Holds the fixed listing order of categories and node types, and derives sort indices and display
 * labels. Both order lookups answer with the list's size for an unknown name, which places it
 * after the known ones. They depend on the tables alone, while the info and label lookups also
 * consult the operator registry.
 */
#include "graph/NodeTypeCatalog.h"

#include "graph/OperatorRegistry.h"

#include <unordered_map>

namespace velloran {

namespace {

// Plain ASCII ranges, independent of the locale; bytes of a multi-byte UTF-8 character count as
// neither small nor capital.
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

} // namespace

// The position is the sort key, so inserting a category shifts the index of those after it.
const std::vector<std::pair<std::string, std::string>>& nodeCategories() {
    static const std::vector<std::pair<std::string, std::string>> categories = {
        {"source", "Sources"},
        {"grow", "Grow"},
        {"shape", "Shape"},
        {"deform", "Deform"},
        {"collide", "Collide"},
        {"look", "Look"},
        {"motion", "Motion"},
        {"feathers", "Feathers"},
        {"color", "Color"},
        {"convert", "Convert"},
        {"field", "Fields & Curves"},
        {"utility", "Utility"},
        {"games", "Games"}};
    return categories;
}

// Compares the id exactly, not the title: "look" gives 5, while "Look" gives 13.
int categoryOrder(const std::string& category) {
    const auto& categories = nodeCategories();
    for (std::size_t i = 0; i < categories.size(); ++i)
        if (categories[i].first == category)
            return static_cast<int>(i);
    return static_cast<int>(categories.size());
}

// Positions are sort keys here too: "Scalp" is 0 and "Cards" is 68. A name added at the end leaves
// the earlier indices alone, but takes over 69, the index that unknown types had until then.
const std::vector<std::string>& nodeTypeCatalog() {
    static const std::vector<std::string> types = {
        "Scalp",      "Guides",        "ColliderMesh",   "ImportCurves",
        "Reference",  "Input",         "Scatter",        "Interpolate",
        "Cull",       "Length",        "Width",          "Resample",
        "Direction",  "Flow",          "Part",           "Smooth",
        "Mirror",     "RestoreLength", "Sculpt",         "Bend",
        "Transform",  "Tie",           "BlendNeighbors", "Gravity",
        "Displace",   "Collide",       "SelfCollide",    "MeshCut",
        "Clump",      "Twist",         "Braid",          "Noise",
        "Curl",       "Flyaway",       "Static",         "Tangle",
        "Wet",        "Instance",      "Scales",         "Wind",
        "Jiggle",     "Simulate",      "Propagate",      "Plume",
        "Split",      "HairColor",     "Bands",          "FeatherColor",
        "RenderData", "ToGuides",      "ToStrands",      "StrandMesh",
        "Map",        "Expression",    "Control",        "FieldNoise",
        "FieldRemap", "FieldCombine",  "Curve",          "Value",
        "Group",      "Blend",         "Attribute",      "Merge",
        "Switch",     "Output",        "Compound",       "Script",
        "Cards"};
    return types;
}

int nodeTypeOrder(const std::string& type) {
    // Built once, on the first call; initialising a local static is thread-safe, and the map is
    // only read afterwards.
    static const std::unordered_map<std::string, int> order = [] {
        std::unordered_map<std::string, int> byName;
        const auto& types = nodeTypeCatalog();
        // emplace keeps the first index should a name ever be listed twice.
        for (std::size_t i = 0; i < types.size(); ++i)
            byName.emplace(types[i], static_cast<int>(i));
        return byName;
    }();
    const auto it = order.find(type);
    return it == order.end() ? static_cast<int>(nodeTypeCatalog().size()) : it->second;
}

const OperatorInfo* operatorInfo(const std::string& type) {
    return OperatorRegistry::instance().find(type);
}

std::string nodeTypeLabel(const std::string& type) {
    // A registered type with an empty label falls through to the derived one.
    if (const OperatorInfo* info = operatorInfo(type); info && !info->label.empty())
        return info->label;
    std::string label;
    // The 4 spare characters only save a reallocation; a label with more spaces still grows as
    // needed.
    label.reserve(type.size() + 4);
    for (std::size_t i = 0; i < type.size(); ++i) {
        // Testing i first keeps type[i - 1] in range. A run of capitals stays together, since only
        // a small letter before a capital brings a space: "UVMap" is unchanged, "ColliderMesh"
        // gives "Collider Mesh".
        if (i > 0 && isUpper(type[i]) && isLower(type[i - 1]))
            label += ' ';
        label += type[i];
    }
    return label;
}

} // namespace velloran
