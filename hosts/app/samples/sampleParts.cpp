/*
 * Samples the side parting from front to back as points above the head, snaps each to the mesh and
 * returns them as the text of a one-part set.
 */
#include "sampleParts.h"

#include "SampleHead.h"
#include "sampleGuides.h"

#include "guides/PartSet.h"
#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <cmath>

namespace velloran::app {
namespace {

constexpr int partPoints = 24;

// The head's surface point above (x, z).
Vec3f topAt(float x, float z) {
    const float a = x / SampleHead::across;
    const float c = z / SampleHead::frontToBack;
    // Beyond the ellipsoid's outline the clamp gives height 0 instead of the root of a negative
    // number.
    return Vec3f{x, SampleHead::up * std::sqrt(std::max(0.0f, 1.0f - a * a - c * c)), z};
}

} // namespace

std::string sampleParts(const ScalpMesh& head) {
    // Just behind the forehead's hairline, which lies at 0.45 of the height.
    const float a = sampleParting.x / SampleHead::across;
    // The root gives the surface's z at x = sampleParting.x and 0.45 of the height, about 8.01;
    // 0.95 of it is about 7.61.
    const float front = 0.95f * SampleHead::frontToBack * std::sqrt(1.0f - 0.45f * 0.45f - a * a);
    PartSet parts;
    PartSet::Part& part = parts.parts.emplace_back();
    part.name = "parting";
    for (int i = 0; i < partPoints; ++i) {
        // Dividing by partPoints - 1 includes both ends: i = 0 gives front and i = 23 gives
        // sampleParting.z.
        const float z = front + (sampleParting.z - front) * float(i) / float(partPoints - 1);
        part.points.push_back(head.closestPoint(topAt(sampleParting.x, z), -1.0f).location);
    }
    return writePartSet(parts);
}

} // namespace velloran::app
