/*
 * Holds the rules for reading, clamping and naming brush settings. Setters that take text parse it
 * completely before they write a member, so a bad text throws and leaves the old setting in place,
 * while numeric setters pull their input into range. The name and text getters turn the stored
 * values back into words or compact JSON. The free functions at the end supply the inverted paint
 * values, the ramp conversion and the overlay tints.
 */
#include "brush/BrushToolSettings.h"

#include "brush/softSelectionWeights.h"
#include "graph/ParamValueJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace velloran {
namespace {

const char* const targetsMessage = "-targets takes guides, parts, flow (comma separated) or none";

// The comparisons are ordered so that NaN fails the first one and becomes 0.
float clamp01(float value) { return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; }

// An empty text counts as blank. The lambda takes unsigned char because std::isspace is undefined
// for negative char values.
bool isBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

} // namespace

void BrushToolSettings::setTool(const std::string& name) {
    static const std::pair<const char*, BrushToolKind> creationTools[] = {
        {"place", BrushToolKind::place},
        {"draw", BrushToolKind::draw},
        {"part", BrushToolKind::part},
        {"flow", BrushToolKind::flow}};
    for (const auto& [toolName, kind] : creationTools)
        if (name == toolName) {
            tool = kind;
            return;
        }
    if (name == "width" || name == "density")
        throw std::invalid_argument(
            "the Width and Density brushes are gone: paint the param's map with the Paint brush "
            "instead (Maps > New map > For: Setting: Width or Setting: Density > Create makes, "
            "links "
            "and picks it; Ctrl paints toward 0, which removes hair on a density map)");
    // The parse throws on an unknown name, so it has to come before the writes to attribute and
    // tool.
    brush.mode = parseBrushMode(name);
    if (name == "clump")
        brush.attribute = "clump";
    tool = BrushToolKind::brush;
}

void BrushToolSettings::setSymmetry(const std::string& text) {
    if (text == "topology") {
        brush.topologySymmetry = true;
        // Topology symmetry and an axis exclude each other, so choosing one resets the other.
        brush.symmetryAxis = -1;
        return;
    }
    const int axis = parseSymmetryAxis(text);
    brush.topologySymmetry = false;
    brush.symmetryAxis = axis;
}

void BrushToolSettings::setTargets(const std::string& text) {
    // Collected locally and copied to the members after the loop, so a bad word late in the list
    // changes nothing. For example, "guides, flow" gives true, false, true.
    bool marks[3] = {false, false, false};
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        std::string piece;
        // White space is dropped anywhere in the piece, not just at its ends.
        for (std::size_t i = start; i < end; ++i)
            if (!std::isspace(static_cast<unsigned char>(text[i])))
                piece += text[i];
        if (piece == "guides")
            marks[0] = true;
        else if (piece == "parts")
            marks[1] = true;
        else if (piece == "flow")
            marks[2] = true;
        else if (!piece.empty() && piece != "none")
            throw std::invalid_argument(targetsMessage);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    targetGuides = marks[0];
    targetParts = marks[1];
    targetFlow = marks[2];
}

// NaN fails the comparison too, so it gives the minimum of 1.
void BrushToolSettings::setRadius(float pixels) { radius = pixels > 1.0f ? pixels : 1.0f; }

void BrushToolSettings::setHardness(float hardness) { brush.falloff.hardness = clamp01(hardness); }

void BrushToolSettings::setSegments(int segments) {
    newGuides.segments = segments < 2 ? 1 : segments;
}

void BrushToolSettings::setPaintColor(const std::array<float, 4>& rgba) {
    for (std::size_t i = 0; i < 4; ++i)
        paintColor[i] = clamp01(rgba[i]);
}

// For example, 0 becomes 4 and 20000 becomes 16384.
void BrushToolSettings::setTextureSize(int size) { textureSize = std::clamp(size, 4, 16384); }

void BrushToolSettings::setSmoothStrength(float strength) {
    smoothStrength = strength > 0.0f ? strength : 0.0f;
}

void BrushToolSettings::setFalloffProfile(const std::string& text) {
    brush.falloff.ramp = parseProfileRamp(text, "falloffProfile");
}

void BrushToolSettings::setStrengthProfile(const std::string& text) {
    // Null for a blank text, hence the check before the keys are read. A ramp that does come back
    // has at least one key, so all_of cannot succeed on an empty list.
    std::shared_ptr<const Ramp> profile = parseProfileRamp(text, "strengthProfile");
    // A flat profile of 1 scales nothing: storing none keeps the dabs on their fast path.
    if (profile && std::all_of(profile->keys.begin(), profile->keys.end(),
                               [](const RampKey& key) { return key.value == 1.0f; }))
        profile = nullptr;
    brush.strengthProfile = std::move(profile);
}

void BrushToolSettings::setSelection(const GuideHierarchy& hierarchy,
                                     std::set<std::string> hiddenGroups,
                                     const std::vector<uint64_t>& selected, float softRadius) {
    brush.hiddenGroups = std::move(hiddenGroups);
    // Dropped before the weights are replaced, because the raw pointer refers into the map that
    // selectionWeights owns and would dangle once that map is released.
    brush.selection = nullptr;
    if (!selectedOnly)
        return;
    selectionWeights = std::make_shared<const std::map<uint64_t, float>>(
        softSelectionWeights(hierarchy, selected, softRadius));
    // The pointer stays valid as long as some copy of the settings still shares this map; a
    // BrushParams copied on its own does not keep it alive.
    brush.selection = selectionWeights.get();
}

std::string BrushToolSettings::toolName() const {
    switch (tool) {
    case BrushToolKind::place:
        return "place";
    case BrushToolKind::draw:
        return "draw";
    case BrushToolKind::part:
        return "part";
    case BrushToolKind::flow:
        return "flow";
    case BrushToolKind::brush:
        break;
    }
    // The attribute decides here, and it defaults to "clump", so paint mode with an untouched
    // attribute is also named "clump".
    if (brush.mode == BrushMode::paint && brush.attribute == "clump")
        return "clump";
    return brushModeName(brush.mode);
}

std::string BrushToolSettings::symmetryName() const {
    return brush.topologySymmetry ? "topology" : symmetryAxisName(brush.symmetryAxis);
}

std::string BrushToolSettings::targetsName() const {
    std::string name;
    const std::pair<bool, const char*> targets[] = {
        {targetGuides, "guides"}, {targetParts, "parts"}, {targetFlow, "flow"}};
    for (const auto& [set, word] : targets)
        if (set) {
            if (!name.empty())
                name += ',';
            name += word;
        }
    return name.empty() ? "none" : name;
}

std::string BrushToolSettings::falloffProfileText() const { return rampText(brush.falloff.ramp); }

std::string BrushToolSettings::strengthProfileText() const {
    return rampText(brush.strengthProfile);
}

std::array<float, 4> paintColor(const BrushToolSettings& settings, bool inverted) {
    std::array<float, 4> color = settings.paintColor;
    // Alpha is inverted along with the colour: (1, 0.25, 0, 1) becomes (0, 0.75, 1, 0).
    if (inverted)
        for (float& c : color)
            c = 1.0f - c;
    return color;
}

BrushFalloff brushFalloff(const BrushParams& brush) { return brush.falloff; }

int parseSymmetryAxis(const std::string& text) {
    if (text == "x")
        return 0;
    if (text == "y")
        return 1;
    if (text == "z")
        return 2;
    if (text.empty() || text == "none" || text == "off")
        return -1;
    throw std::invalid_argument("-symmetry takes x, y, z, topology or none");
}

const char* symmetryAxisName(int axis) {
    switch (axis) {
    case 0:
        return "x";
    case 1:
        return "y";
    case 2:
        return "z";
    default:
        return "none";
    }
}

// Null means no ramp, for a blank text as well as for one that parses to no keys. Reader errors
// are rethrown with the setting's name in front, so the user can tell which profile was wrong.
std::shared_ptr<const Ramp> parseProfileRamp(const std::string& text, const std::string& setting) {
    if (isBlank(text))
        return nullptr;
    Ramp ramp;
    try {
        ramp = parseRampJson(text);
    } catch (const std::exception& error) {
        throw std::invalid_argument(setting + ": " + error.what());
    }
    if (ramp.keys.empty())
        return nullptr;
    return std::make_shared<const Ramp>(std::move(ramp));
}

std::string rampText(const std::shared_ptr<const Ramp>& ramp) {
    if (!ramp)
        return {};
    nlohmann::json keys = nlohmann::json::array();
    // Each key becomes a [position, value] pair, so keys (0, 1) and (1, 0.5) give
    // [[0.0,1.0],[1.0,0.5]].
    for (const RampKey& key : ramp->keys)
        keys.push_back({static_cast<double>(key.position), static_cast<double>(key.value)});
    if (!ramp->linear)
        return keys.dump();
    // The bare array has no room for the flag, so a linear ramp is wrapped in an object around the
    // same pairs.
    nlohmann::json linear = nlohmann::json::object();
    linear["keys"] = std::move(keys);
    linear["linear"] = true;
    return linear.dump();
}

// Flips a paint target to the opposite end rather than mirroring it: 0.3 gives 0, not 0.7, and 0
// gives 1.
float step01(float value) { return value > 0.0f ? 0.0f : 1.0f; }

std::array<float, 3> brushTintForMode(const BrushToolSettings& settings) {
    if (settings.brush.mode == BrushMode::erase)
        return {1.0f, 0.35f, 0.3f};
    return {1.0f, 1.0f, 1.0f};
}

std::array<float, 3> brushTintForKind(const BrushToolSettings& settings) {
    switch (settings.tool) {
    case BrushToolKind::part:
        return {1.0f, 0.3f, 0.3f};
    case BrushToolKind::flow:
        return {1.0f, 0.55f, 0.1f};
    case BrushToolKind::brush:
        if (settings.brush.mode == BrushMode::erase)
            return {1.0f, 0.3f, 0.3f};
        return {1.0f, 0.8f, 0.2f};
    // The place and draw tools share this green.
    default:
        return {0.3f, 1.0f, 0.4f};
    }
}

std::array<float, 3> defaultBrushTint() { return {1.0f, 0.3f, 0.3f}; }

} // namespace velloran
