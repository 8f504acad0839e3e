#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velloran {

// One feather the Plume node lays: its strands, the frame it turns in and its turn profile.
struct PlumeFeather {
    int32_t id = 0;
    // Strand indices, ascending.
    std::vector<uint32_t> strands;
    uint64_t shaft = 0;
    Vec3f root;
    // Unit body normal at the root: the way the feather turns up.
    Vec3f normal;
    // Unit direction from the root over the body, perpendicular to normal.
    Vec3f along;
    // The turn axis, along x normal: a positive turn lifts the tip.
    Vec3f side;
    float length = 0.0f;
    float reach = 0.0f;
    // A greater rank lies on top.
    float rank = 0.0f;
    float strength = 1.0f;
    // Takes part as an obstacle for other feathers.
    bool active = true;
    // Turn angles (radians) at the 17 stations k / 16 along the feather.
    std::array<float, 17> turn{};
    bool moved = false;
    Vec3f boxCenter;
    // Half sizes of the swept box along `along`, `side` and `normal`.
    Vec3f boxHalf;

    // The profile read at u in [0, 1] (clamped), linear between stations.
    float turnAt(float u) const;
    // Where p lies along the feather: its projection on `along` over `reach`, in [0, 1].
    float positionAlong(const Vec3f& p) const;
    // p turned by `angle` about the root around `side`.
    Vec3f turned(const Vec3f& p, float angle) const;
};

// What the Plume node's parameters make of the solve; lengths in scene units, angles radians.
struct PlumeSettings {
    float bodyOffset = 0.0f;
    float offset = 0.0f;
    // 0: a quarter of the lower feather's length.
    float depth = 0.0f;
    int64_t iterations = 1;
    float maxAngle = 0.0f;
    float stiffness = 1.0f;
    float contactGap = 1e-6f;
    float boxMargin = 1e-6f;
    float cellSize = 1.0f;
    // Each pair of neighbours is ordered against its own mean direction (roof tiles).
    bool autoDirection = false;
    bool invert = false;
};

// The depth under feather f that still counts as inside it.
float depthUnder(const PlumeFeather& f, float depth);

} // namespace velloran
