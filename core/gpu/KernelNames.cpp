/*
 * Turns kernel indices and kernel masks into text. One constant table of short names feeds all
 * three public functions: kernelName returns an entry directly, kernelTableName returns a copy
 * with the suffix, and kernelList joins the entries of the set bits. The table is read by
 * position, so its order has to match the enum in gpu/KernelNames.h. The pointers returned for
 * single names refer to static storage, so callers neither free them nor need to copy them.
 */
#include "gpu/KernelNames.h"

#include <array>

namespace velloran::gpu {

namespace {

// Entry i names kernel i: Interpolate is entry 0, Collide entry 24 and MeshCut entry 63. The
// compiler rejects too many names but not too few; a dropped name would shift the later ones and
// leave a null pointer at the end, which must not reach the std::string constructor in tableNames.
// A new name therefore goes in at its enum value, together with a change of kernelCount, and a
// 64-bit mask has no room for an index above 63.
constexpr std::array<const char*, kernelCount> kShortNames = {"Interpolate",
                                                              "Clearance",
                                                              "Length",
                                                              "Centers",
                                                              "Clump",
                                                              "Noise",
                                                              "NoisePoints",
                                                              "Curl",
                                                              "Width",
                                                              "Lines",
                                                              "LinesPoints",
                                                              "PointsTexture",
                                                              "PointsTexturePoints",
                                                              "Gather",
                                                              "UvWidths",
                                                              "PointStrands",
                                                              "WidthPoints",
                                                              "Share",
                                                              "CurlAxes",
                                                              "Part",
                                                              "Longest",
                                                              "Field",
                                                              "Gravity",
                                                              "Flyaway",
                                                              "Collide",
                                                              "Wind",
                                                              "Blend",
                                                              "BlendPoints",
                                                              "GridClear",
                                                              "GridBounds",
                                                              "GridLay",
                                                              "GridMark",
                                                              "GridDilate",
                                                              "GridCompact",
                                                              "GridZero",
                                                              "GridSplat",
                                                              "GridUnknowns",
                                                              "GridSor",
                                                              "GridWalk",
                                                              "SelfCollideNode",
                                                              "SelfCollideGradient",
                                                              "SelfCollidePush",
                                                              "StaticReach",
                                                              "StaticMoments",
                                                              "StaticNode",
                                                              "StaticField",
                                                              "StaticPush",
                                                              "TieFrame",
                                                              "TieRoute",
                                                              "TieLay",
                                                              "Bend",
                                                              "Direction",
                                                              "Transform",
                                                              "Displace",
                                                              "Twist",
                                                              "TwistAxes",
                                                              "Smooth",
                                                              "RestoreLength",
                                                              "BlendNeighbors",
                                                              "Tangle",
                                                              "Flow",
                                                              "Affect",
                                                              "Jiggle",
                                                              "MeshCut"};

// Builds the suffixed names on the first call and returns the same array afterwards. A
// function-local static is initialized once even if several threads arrive together, and the
// strings are const, so pointers taken from them stay valid.
const std::array<std::string, kernelCount>& tableNames() {
    static const std::array<std::string, kernelCount> names = [] {
        std::array<std::string, kernelCount> made;
        for (int k = 0; k < kernelCount; ++k)
            made[k] = std::string(kShortNames[k]) + "CS";
        return made;
    }();
    return names;
}

// Guards both single-name lookups against indexing outside the tables. LookCommand::copyKernel,
// which is 64, falls just outside and is named "?".
bool known(int kernel) { return kernel >= 0 && kernel < kernelCount; }

} // namespace

const char* kernelName(int kernel) { return known(kernel) ? kShortNames[kernel] : "?"; }

const char* kernelTableName(int kernel) {
    return known(kernel) ? tableNames()[kernel].c_str() : "?";
}

// A mask of 5 has bits 0 and 2 set and gives "Interpolate, Length"; a mask of 0 gives an empty
// string.
std::string kernelList(uint64_t mask) {
    std::string list;
    for (int k = 0; k < kernelCount; ++k) {
        // Shifting the 64-bit mask down keeps the test valid for every index up to 63, where
        // shifting a plain int 1 up would overflow.
        if ((mask >> k) & 1u) {
            // The separator goes in front of each name but the first, so the list never ends in a
            // comma.
            if (!list.empty())
                list += ", ";
            list += kShortNames[k];
        }
    }
    return list;
}

} // namespace velloran::gpu
