#pragma once

#include <cstdint>

namespace velloran::gpu {

// The kind of a chain step and of the planned node made from it; the numbers are shared by
// the planner, the engines' dispatch and the bounds.
enum class LookKind : uint32_t {
    Interpolate = 0,
    Length = 1,
    Clump = 2, // also each level of a Wet node
    Noise = 3,
    Curl = 4,
    Width = 5,
    Part = 6,
    Gravity = 7,
    Flyaway = 8,
    Collide = 9,
    Wind = 10,
    Blend = 11,
    SelfCollide = 12,
    Static = 13,
    Tie = 14,
    Bend = 15,
    Direction = 16,
    Transform = 17,
    Displace = 18,
    Twist = 19,
    Smooth = 20,
    RestoreLength = 21,
    BlendNeighbors = 22,
    Tangle = 23,
    Flow = 24,
    Jiggle = 25,
    MeshCut = 26,
    Merge = 27, // runs its input b as a sub-run; no kernel of its own
};

inline constexpr uint32_t lookKindCount = 28;

constexpr uint32_t kindNumber(LookKind kind) { return static_cast<uint32_t>(kind); }

// The kind's lower-camel name ("interpolate", "restoreLength", ...); "?" outside 0 to 27.
const char* lookKindName(int kind);

} // namespace velloran::gpu
