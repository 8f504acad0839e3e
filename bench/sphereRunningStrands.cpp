/*
 * Fills a uniform strand set in parallel with straight strands that run almost along the sphere's
 * surface, each worked out from its index alone, so the result doesn't depend on the threads.
 */
#include "sphereRunningStrands.h"

#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <vector>

namespace velloran::bench {

std::shared_ptr<const StrandSet> sphereRunningStrands(const ScalpMesh& sphere, uint64_t count,
                                                      uint64_t points) {
    auto set = std::make_shared<StrandSet>();
    set->resetUniform(count, points);
    std::vector<uint64_t>& ids = set->ids.mutate(set->arrayMutex);
    std::vector<StrandRoot>& roots = set->roots.mutate(set->arrayMutex);
    std::vector<Vec3f>& positions = set->points.mutate(set->arrayMutex);
    const auto triangles = static_cast<uint64_t>(sphere.triangles().size());
    parallelFor(
        0, count,
        [&](std::size_t i) {
            const uint64_t h = hashCombine(0xc011, uint64_t{i});
            ids[i] = h;
            // Roots go round the triangles in turn, so strands share a triangle once count exceeds
            // their number.
            roots[i] = {static_cast<int32_t>(i % triangles), 0.3f, 0.3f};
            const Vec3f root = sphere.positionAt(roots[i]);
            const Vec3f normal = sphere.normalAt(roots[i]);
            const Vec3f heading =
                normalized(cross(normal, Vec3f{unitFloat(hashMix(h + 1)) - 0.5f, 0.7f,
                                               unitFloat(hashMix(h + 2)) - 0.5f}));
            // Even strands sink below the tangent plane and odd ones rise: at point 10, 0.2 along
            // the heading, they are 0.12 under or 0.1 above it.
            const float sink = i % 2 == 0 ? 0.012f : -0.01f;
            for (uint64_t k = 0; k < points; ++k) {
                const auto t = static_cast<float>(k);
                positions[i * points + k] = root + heading * (0.02f * t) - normal * (sink * t);
            }
        },
        4096);
    return set;
}

} // namespace velloran::bench
