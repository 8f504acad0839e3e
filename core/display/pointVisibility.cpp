/*
 * Estimates how open the view towards the eye is by casting rays against occluder meshes.
 * pointVisibility casts at most one ray per block of consecutive points, in parallel, each block
 * filling only its own range of the result. vertexVisibility chooses the points to pass to it: the
 * raw positions, or the strands' points, whose values it doubles for ribbons.
 */
#include "display/pointVisibility.h"

#include "display/DisplayGeometry.h"
#include "display/StrandLines.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>

namespace velloran {

namespace {

// At most twice this many rays per occluder, whatever the point count.
constexpr std::size_t visibilityRayBudget = 40000;
constexpr std::size_t visibilityBlockGrain = 256;

// The negated comparison also makes a NaN reach count as unobstructed.
bool seesEverything(float reach, const std::vector<std::shared_ptr<const ScalpMesh>>& occluders) {
    return occluders.empty() || !(reach > 0.0f);
}

} // namespace

std::vector<float> pointVisibility(const std::vector<Vec3f>& points, const Vec3f& eye, float reach,
                                   const std::vector<std::shared_ptr<const ScalpMesh>>& occluders) {
    const std::size_t n = points.size();
    std::vector<float> result(n, 1.0f);
    if (seesEverything(reach, occluders) || n == 0)
        return result;
    // The division rounds down, hence up to twice the budget: 79999 points keep stride 1 and 79999
    // rays, while 80000 get stride 2 and 40000 rays.
    const std::size_t stride = std::max<std::size_t>(1, n / visibilityRayBudget);
    const std::size_t blocks = (n + stride - 1) / stride;
    // Starting a little way along the ray keeps a point lying on an occluder from being hidden by
    // that same surface.
    const float start = 0.001f * reach;
    parallelFor(
        0, blocks,
        [&](std::size_t a) {
            const Vec3f& v = points[a * stride];
            const Vec3f d = eye - v;
            const float distance = length(d);
            float value = 1.0f;
            if (distance > 1e-6f) {
                const Vec3f direction = d / distance;
                const Vec3f origin = v + direction * start;
                // Holds the nearest hit so far over the occluders. Starting at reach, it ignores
                // farther hits, so the value then stays 1.
                float t = reach;
                for (const std::shared_ptr<const ScalpMesh>& mesh : occluders) {
                    float h = 0.0f;
                    if (mesh && mesh->intersectRay(origin, direction, nullptr, &h) && t > h)
                        t = std::max(h, 0.0f);
                }
                value = std::clamp(t / reach, 0.0f, 1.0f);
            }
            // The last block may be short, so its end is limited to n.
            std::fill(result.begin() + static_cast<std::ptrdiff_t>(a * stride),
                      result.begin() +
                          static_cast<std::ptrdiff_t>(std::min(n, a * stride + stride)),
                      value);
        },
        visibilityBlockGrain);
    return result;
}

std::vector<float>
vertexVisibility(const DisplayGeometry& geometry, const Vec3f& eye, float reach,
                 const std::vector<std::shared_ptr<const ScalpMesh>>& occluders) {
    const uint64_t count = geometry.vertexCount();
    if (seesEverything(reach, occluders))
        return std::vector<float>(count, 1.0f);
    if (!geometry.lines) {
        std::vector<Vec3f> points(count);
        for (uint64_t i = 0; i < count; ++i)
            points[i] = {geometry.positions[3 * i], geometry.positions[3 * i + 1],
                         geometry.positions[3 * i + 2]};
        return pointVisibility(points, eye, reach, occluders);
    }
    if (!geometry.lines->strands)
        return {};
    std::vector<float> values =
        pointVisibility(geometry.lines->strands->points.get(), eye, reach, occluders);
    if (!geometry.ribbon)
        return values;
    std::vector<float> doubled(count);
    // Vertices 2k and 2k + 1 belong to point k: vertices 6 and 7 both take value 3.
    for (uint64_t i = 0; i < count; ++i)
        doubled[i] = values[i / 2];
    return doubled;
}

} // namespace velloran
