#pragma once

#include <cstdint>

namespace velloran {

struct HierarchyGuide;

namespace detail {

// The vertex and index counts of the guide's tube (DisplayGeometry::addGuideTube); zero for
// fewer than 2 points or an outline of fewer than 2.
struct GuideTubeSize {
    uint64_t vertices = 0;
    uint64_t indices = 0;
};
GuideTubeSize guideTubeSize(const HierarchyGuide& guide);

// Writes the guide's tube with its vertices numbered from base: guideTubeSize's counts of
// vertices at positions and normals (3 floats each) and of indices. Nothing for a size of zero.
void writeGuideTube(const HierarchyGuide& guide, float widthScale, uint32_t base, float* positions,
                    float* normals, uint32_t* indices);

} // namespace detail
} // namespace velloran
