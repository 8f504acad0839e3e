#pragma once

#include <cstdint>
#include <string>

namespace velloran::gpu {

// The look engines know this many compute kernels; kernel i is bit i of every kernel mask.
inline constexpr int kernelCount = 64;

// Kernel indices by short name.
namespace kernel {
enum : int {
    Interpolate = 0,
    Clearance = 1,
    Length = 2,
    Centers = 3,
    Clump = 4,
    Noise = 5,
    NoisePoints = 6,
    Curl = 7,
    Width = 8,
    Lines = 9,
    LinesPoints = 10,
    PointsTexture = 11,
    PointsTexturePoints = 12,
    Gather = 13,
    UvWidths = 14,
    PointStrands = 15,
    WidthPoints = 16,
    Share = 17,
    CurlAxes = 18,
    Part = 19,
    Longest = 20,
    Field = 21,
    Gravity = 22,
    Flyaway = 23,
    Collide = 24,
    Wind = 25,
    Blend = 26,
    BlendPoints = 27,
    GridClear = 28,
    GridBounds = 29,
    GridLay = 30,
    GridMark = 31,
    GridDilate = 32,
    GridCompact = 33,
    GridZero = 34,
    GridSplat = 35,
    GridUnknowns = 36,
    GridSor = 37,
    GridWalk = 38,
    SelfCollideNode = 39,
    SelfCollideGradient = 40,
    SelfCollidePush = 41,
    StaticReach = 42,
    StaticMoments = 43,
    StaticNode = 44,
    StaticField = 45,
    StaticPush = 46,
    TieFrame = 47,
    TieRoute = 48,
    TieLay = 49,
    Bend = 50,
    Direction = 51,
    Transform = 52,
    Displace = 53,
    Twist = 54,
    TwistAxes = 55,
    Smooth = 56,
    RestoreLength = 57,
    BlendNeighbors = 58,
    Tangle = 59,
    Flow = 60,
    Affect = 61,
    Jiggle = 62,
    MeshCut = 63,
};
} // namespace kernel

// The kernel's short name ("Interpolate", "Collide", ...); "?" outside 0 to 63.
const char* kernelName(int kernel);

// The short name followed by "CS" ("InterpolateCS"), as failure messages and cache files
// name the kernel; "?" outside 0 to 63.
const char* kernelTableName(int kernel);

// The short names of the set bits in increasing index order, joined by ", ".
std::string kernelList(uint64_t mask);

} // namespace velloran::gpu
