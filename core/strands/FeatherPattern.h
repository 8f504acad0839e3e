#pragma once

#include "strands/Ramp.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

// A point of a feather strand in the feather's flat space: u along the feather (0 root, 1 tip),
// v across a vane from the shaft, the vane's side (negative left, positive right), and t the
// point's share of its barb from root to tip (0 on a shaft).
struct FeatherSample {
    float u = 0.0f;
    float v = 0.0f;
    int32_t side = 0;
    float t = 0.0f;
    bool onBarb = false;

    // Texture coordinates (s, t) in [0, 1]: one image per vane with separateSides, else one
    // image with the shaft up its middle and left vanes mirrored.
    std::array<float, 2> uv(bool separateSides) const;
};

// The per-feather random change of a pattern; the default changes nothing.
struct FeatherJitter {
    float shift = 0.0f;
    float scale = 1.0f;
    float turn = 0.0f;
};

// The procedural pattern of a feather colour node. Angles are in radians.
struct FeatherPattern {
    enum Mode : int32_t {
        None = 0,
        Texture = 1,
        Bars = 2,
        Chevrons = 3,
        Spots = 4,
        Fringe = 5,
        Eye = 6,
    };

    int32_t mode = None;
    float count = 0.0f;
    float width = 0.0f;
    float angle = 0.0f;
    float sharpness = 0.0f;
    float offset = 0.0f;
    Ramp profile;
    float offsetRandom = 0.0f;
    float scaleRandom = 0.0f;
    float angleRandom = 0.0f;
    uint64_t seed = 0;

    // The pattern's value in [0, 1] at a sample of the feather with the given key and jitter;
    // 0 for "none", "texture" and unknown modes.
    float evaluate(const FeatherSample& sample, const FeatherJitter& jitter, uint64_t key) const;

    // The value at distance r from a shape's centre (0 centre, 1 edge): the profile times an
    // edge factor that is soft for low sharpness and hard at sharpness 1.
    float shapeValue(float r) const;
};

// "none", "texture", "bars", "chevrons", "spots", "fringe", "eye", in code order; built once.
const std::vector<std::string>& featherPatternNames();

// The code of a pattern name; false (code unchanged) when the name is not a pattern.
bool parseFeatherPattern(const std::string& name, int32_t& code);

// The vane mode of "both" (0), "left" (1) or "right" (2); false (mode unchanged) otherwise.
bool parseFeatherSide(const std::string& name, int32_t& mode);

// Whether a strand of `side` takes part under vane mode `mode`; false for unknown modes.
bool featherSideMatches(int32_t mode, int32_t side);

// The jitter of the feather with `key`: a random shift, scale (at least 0.05) and turn within
// the pattern's random ranges, the same for every strand of the feather.
FeatherJitter featherPatternJitter(const FeatherPattern& pattern, uint64_t key);

} // namespace velloran
