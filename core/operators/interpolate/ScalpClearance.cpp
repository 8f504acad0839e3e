/*
 * Derives from the size of the scalp the distances and the collider that keep strands clear of it.
 * The lengths are fixed fractions of the rounded box diagonal, so they scale with the model. An
 * early return leaves the clearance without a collider.
 */
#include "operators/interpolate/ScalpClearance.h"

#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

float boxDiagonal(const std::vector<Vec3f>& points) {
    if (points.empty())
        return 0.0f;
    Vec3f low = points.front();
    Vec3f high = points.front();
    for (const Vec3f& p : points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    return length(high - low);
}

} // namespace

ScalpClearance buildClearance(const std::shared_ptr<const ScalpMesh>& scalp) {
    ScalpClearance clearance;
    if (!scalp || scalp->triangles().empty())
        return clearance;
    const float diagonal =
        boxDiagonal(scalp->restPoints().empty() ? scalp->points() : scalp->restPoints());
    // Written as a negated comparison so that a NaN diagonal is refused as well.
    if (!(diagonal > 0.0f) || !std::isfinite(diagonal))
        return clearance;
    // Rounded so that small edits of the scalp keep the same field cells.
    const float L = std::exp2(std::round(8.0f * std::log2(diagonal)) / 8.0f);
    // For a diagonal of 30, L is 2^4.875, about 29.34, and L / 256 is about 0.115, so C becomes
    // 0.125.
    const float C = std::exp2(std::round(std::log2(L / 256.0f)));
    clearance.clearanceMargin = L / 2048.0f;
    clearance.clearanceEase = L / 32.0f;
    clearance.clearanceMaxStep = L / 128.0f;
    clearance.clearanceReach = L / 8.0f;
    clearance.clearanceBand = std::max(L / 32.0f, L / 8.0f) * 1.001f + 1e-6f;
    clearance.sideLimit = 2.0f * C;
    DistanceFieldOptions options;
    options.cellSize = C;
    // Those numbers give 7.3 cells, rounded up to 8, plus 4, so 12.
    options.narrowBandCells = int32_t(std::ceil((L / 32.0f) / C)) + 4;
    clearance.collider = MeshCollider(scalp, clearance.clearanceMargin, clearance.clearanceReach,
                                      clearance.clearanceBand, options);
    return clearance;
}

} // namespace velloran
