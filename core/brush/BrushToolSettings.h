#pragma once

#include "brush/BrushMode.h"
#include "guides/TubeSpec.h"
#include "images/BrushFalloff.h"
#include "strands/Ramp.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace velloran {

class GuideHierarchy;

// The active tool: a shaping brush (its mode decides) or one of the creation tools.
enum class BrushToolKind : int32_t { brush = 0, place = 1, draw = 2, part = 3, flow = 4 };

// What every stamp of a brush applies; the engine copies it per dab.
struct BrushParams {
    BrushMode mode = BrushMode::comb;
    float worldRadius = 0.25f; // scene units, for strokes without a view
    float strength = 1.0f;     // negative works the other way
    BrushFalloff falloff;
    std::shared_ptr<const Ramp> strengthProfile; // root to tip; null for none
    int32_t level = 0;                           // -1 brushes every level
    std::string group;                           // when set, brushed instead of a level
    bool propagate = false;                      // locked descendants too
    std::string attribute = "clump";             // what the paint mode paints
    float value = 1.0f;                          // what the paint mode paints toward
    bool pointwise = false;
    // Non-owning: points into the settings' selectionWeights; null restricts nothing.
    const std::map<uint64_t, float>* selection = nullptr;
    int32_t symmetryAxis = -1; // 0 x, 1 y, 2 z, -1 none
    float symmetryCenter = 0.0f;
    bool topologySymmetry = false;
    bool collide = true;
    float collideOffset = 0.0f;
    bool stretch = false;
    int32_t tubeChannel = 0; // 0 width, 1 flatness, 2 twist
    bool smoothTubes = false;
    std::string freezeAttribute = "freeze";
    std::set<std::string> hiddenGroups;
};

// What new guides look like.
struct GuidePlacement {
    std::string group = "primary";
    float length = 0.5f;
    int32_t segments = 12;
    TubeSpec tube;
    std::string tubeShape; // a custom outline of the groom's library; empty keeps the tube's
    bool matchNeighbors = true;
    float spacing = 0.1f;
    bool soloNewGuides = false;
};

// The settings every brush stroke reads. A plain value: copies share only the immutable ramps
// and the soft-selection map.
struct BrushToolSettings {
    BrushToolKind tool = BrushToolKind::brush;
    std::string partName = "part";
    std::string flowSink; // empty: arrows; else a sink kind
    BrushParams brush;
    GuidePlacement newGuides;
    bool pressure = true;
    float radius = 60.0f; // screen pixels, at least 1
    bool selectedOnly = false;
    bool frontFacingOnly = true;
    bool eraseGuides = true;
    bool eraseParts = true;
    bool eraseFlow = true;
    bool targetGuides = true;
    bool targetParts = false;
    bool targetFlow = false;
    std::shared_ptr<const std::map<uint64_t, float>> selectionWeights;
    std::string paintKind = "guides"; // "guides", "vertices" or "texture"
    std::string texturePath;
    int32_t textureSize = 1024; // [4, 16384]
    std::array<float, 4> paintColor{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t paintChannels = 15; // bit i writes channel i
    float smoothStrength = 1.0f;

    // "place", "draw", "part", "flow" pick that tool and keep the mode; any other name is a
    // brush mode ("clump" also sets the painted attribute to "clump"). Throws
    // std::invalid_argument for "width" and "density" and for an unknown mode, changing nothing.
    void setTool(const std::string& name);
    // "topology", or an axis word for parseSymmetryAxis; throws before changing anything.
    void setSymmetry(const std::string& text);
    // Comma-separated "guides", "parts", "flow", "none" or empty pieces (white space ignored);
    // overwrites all three flags. Throws std::invalid_argument "-targets takes guides, parts,
    // flow (comma separated) or none", changing nothing.
    void setTargets(const std::string& text);
    // The numeric setters clamp and never fail.
    void setRadius(float pixels);
    void setHardness(float hardness);
    void setSegments(int segments);
    void setPaintColor(const std::array<float, 4>& rgba);
    void setTextureSize(int size);
    void setSmoothStrength(float strength);
    // Profile texts as parseProfileRamp reads them; a failed parse keeps the old profile. A
    // strength profile whose every key is exactly 1 is stored as none.
    void setFalloffProfile(const std::string& text);
    void setStrengthProfile(const std::string& text);
    // The hidden groups are taken over; with selectedOnly the soft weights of the selection
    // become the brush's selection, otherwise the brush is not confined.
    void setSelection(const GuideHierarchy& hierarchy, std::set<std::string> hiddenGroups,
                      const std::vector<uint64_t>& selected, float softRadius);

    // The undo label of a stroke: the tool's name, or the brush mode's ("clump" for the paint
    // brush painting "clump").
    std::string toolName() const;
    // "topology" or the axis name.
    std::string symmetryName() const;
    // The set targets joined by "," (guides, parts, flow), "none" when none is set.
    std::string targetsName() const;
    std::string falloffProfileText() const;
    std::string strengthProfileText() const;
};

// The stored paint colour, each channel c as 1 - c when inverted.
std::array<float, 4> paintColor(const BrushToolSettings& settings, bool inverted);

// The falloff every weight of a stamp uses.
BrushFalloff brushFalloff(const BrushParams& brush);

// "x" 0, "y" 1, "z" 2; "", "none" and "off" -1. Throws std::invalid_argument "-symmetry takes x,
// y, z, topology or none".
int parseSymmetryAxis(const std::string& text);
// 0 "x", 1 "y", 2 "z", anything else "none".
const char* symmetryAxisName(int axis);

// Null for a blank text or a ramp without keys. Throws std::invalid_argument "<setting>: " and
// the ramp reader's message.
std::shared_ptr<const Ramp> parseProfileRamp(const std::string& text, const std::string& setting);
// The compact ramp text: key pairs, or {"keys", "linear": true} for a linear ramp; empty for no
// ramp.
std::string rampText(const std::shared_ptr<const Ramp>& ramp);

// 1 for a value of 0 or less (or NaN), else 0: what Ctrl paints toward.
float step01(float value);

// Overlay tints (RGB): guides under the brush, the brush ring, a part or flow stroke's path.
std::array<float, 3> brushTintForMode(const BrushToolSettings& settings);
std::array<float, 3> brushTintForKind(const BrushToolSettings& settings);
std::array<float, 3> defaultBrushTint();

} // namespace velloran
