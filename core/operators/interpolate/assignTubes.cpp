/*
 * Places strand roots in tubes in two passes: a serial one gathers the tubes that take strands,
 * numbers them and sizes the grid cell, then a parallel one looks each root up in that grid. The
 * per-strand arrays are reset first, so an early return leaves every strand without a tube.
 * tubeIds is written but not sized here, so it must already hold one value per tube. In the
 * parallel pass a root writes just its own slot i, so it needs no lock.
 */
#include "operators/interpolate/assignTubes.h"

#include "operators/PointGrid.h"
#include "operators/interpolate/TubeFill.h"
#include "operators/interpolate/tubeSearches.h"
#include "operators/stableStrandIds.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

bool isFinite(const Vec3f& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

void findTubesOfRoot(const PointGrid& grid, const std::vector<uint32_t>& eligible, TubeFill& fill,
                     const Vec3f& root, float softEdge, std::size_t i) {
    TubeHit inside;
    findContainingTube(grid, eligible, fill, root, inside);
    if (inside.tube >= 0) {
        fill.inside[i] = inside.tube;
        fill.insideUv[i] = inside.uv;
    }
    if (!(softEdge > 0.0f))
        return;
    // A root already in a tube passes that tube's level as the floor; a root in none passes the
    // lowest int32, which no level can lie below.
    const int32_t floorLevel =
        inside.tube >= 0 ? fill.levels[inside.tube] : std::numeric_limits<int32_t>::min();
    TubeHit near;
    near.measure = softEdge;
    findNearestTube(grid, eligible, fill, root, floorLevel, softEdge, near);
    if (near.tube < 0)
        return;
    // t is 0 at the outline and 1 at the edge, and the smoothstep is turned round: t = 0.25 gives
    // 1 - 2.5 * 0.0625 = 0.84, t = 0.5 gives 0.5.
    const float t = near.measure / softEdge;
    fill.near[i] = near.tube;
    fill.nearUv[i] = near.uv;
    fill.nearWeight[i] = 1.0f - (3.0f - 2.0f * t) * t * t;
}

} // namespace

void assignTubes(const StrandSet& strands, TubeFill& fill, float tubeBlend) {
    const std::size_t count = strands.strandCount();
    fill.inside.assign(count, -1);
    fill.insideUv.assign(count, ProfilePoint{});
    fill.near.assign(count, -1);
    fill.nearUv.assign(count, ProfilePoint{});
    fill.nearWeight.assign(count, 0.0f);
    const float softEdge = std::clamp(tubeBlend, 0.0f, 1.0f);

    std::vector<uint32_t> eligible;
    std::vector<Vec3f> tubeRoots;
    float cell = 0.0f;
    const float reachFactor = std::sqrt((1.0f + softEdge) * (1.0f + softEdge) + 16.0f);
    for (std::size_t t = 0; t < fill.tubes.size(); ++t) {
        const GuideTube& tube = fill.tubes[t];
        if (!takesStrands(tube))
            continue;
        // eligible and tubeRoots grow in step, so position k names the same tube in both; with
        // tubes 0 and 1 skipped, k = 0 stands for tube 2.
        eligible.push_back(uint32_t(t));
        tubeRoots.push_back(tube.points.front());
        cell = std::max(cell, reachFactor * std::max(tube.rootRadius, tube.rootHeight));
    }
    if (eligible.empty() || !(cell > 0.0f) || !std::isfinite(cell))
        return;
    std::vector<uint64_t> ids(eligible.size());
    for (std::size_t k = 0; k < eligible.size(); ++k)
        ids[k] = fill.guideIds[eligible[k]];
    const std::vector<float> numbers = stableStrandIds(ids);
    for (std::size_t k = 0; k < eligible.size(); ++k)
        fill.tubeIds[eligible[k]] = numbers[k];

    const PointGrid grid(tubeRoots, cell);
    parallelFor(
        0, count,
        [&](std::size_t i) {
            if (strands.strandPointCount(i) < 2)
                return;
            const Vec3f root = strands.strandPoints(i)[0];
            if (isFinite(root))
                findTubesOfRoot(grid, eligible, fill, root, softEdge, i);
        },
        1024);
}

} // namespace velloran
