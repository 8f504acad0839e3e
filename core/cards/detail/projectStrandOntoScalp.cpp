/*
 * Walks a strand from its root in resampled steps, finds the closest scalp point for each and
 * turns it into a texel position, half width and relative distance. The walk ends at the first
 * sample out of reach, so a strand that comes back later is not picked up again. Samples are
 * appended to the caller's list without clearing it, while the scratch points are overwritten for
 * each strand.
 */
#include "cards/detail/projectStrandOntoScalp.h"

#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velloran::detail {
namespace {

bool allFinite(const Vec3f* points, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) ||
            !std::isfinite(points[i].z))
            return false;
    return true;
}

// The strand's point widths blended linearly at a fractional point index; a missing width is 1.
float widthAt(const std::vector<float>& widths, uint64_t firstPoint, uint64_t pointCount,
              float index) {
    const auto at = [&](uint64_t i) {
        // The clamp lets the blend ask for the point after the last one.
        const uint64_t p = firstPoint + std::min(i, pointCount - 1);
        return p < widths.size() ? widths[p] : 1.0f;
    };
    const float whole = std::floor(index);
    const auto i = static_cast<uint64_t>(whole);
    const float t = index - whole;
    return t > 0.0f ? at(i) * (1.0f - t) + at(i + 1) * t : at(i);
}

// Samples every quarter of the reach, 8 to 400 per strand; clamped in float so that huge or
// infinite lengths stay defined.
std::size_t sampleCount(float length, float reach) {
    // A length of 10 with a reach of 1 gives 40 steps and so 42 samples.
    const float steps = std::trunc(length / (0.25f * reach));
    return static_cast<std::size_t>(std::fmin(std::fmax(steps, 6.0f), 398.0f)) + 2;
}

} // namespace

float projectStrandOntoScalp(const StrandSet& strands, uint64_t strand,
                             const ScalpProjection& projection, std::vector<ScalpSample>& samples,
                             std::vector<Vec3f>& resampled) {
    const uint64_t pointCount = strands.strandPointCount(strand);
    const Vec3f* points = strands.strandPoints(strand);
    if (pointCount < 2 || !allFinite(points, pointCount))
        return 0.0f;
    const float strandLength = polylineLength(points, pointCount);
    if (!(strandLength > 0.0f))
        return 0.0f;
    const std::size_t count = sampleCount(strandLength, projection.reach);
    resampled.resize(count);
    resamplePolylineInto(points, pointCount, resampled.data(), count, 1.0f);

    const ScalpMesh& scalp = *projection.scalp;
    const std::vector<float>& widths = strands.widths.get();
    const uint64_t firstPoint = strands.offsets.get()[strand];
    const float size = static_cast<float>(projection.size);
    float area = 0.0f;
    for (std::size_t j = 0; j < count; ++j) {
        float distance = 0.0f;
        // The search goes to twice the reach; the ratio test below makes the actual cut.
        const SurfacePoint closest =
            scalp.closestPoint(resampled[j], 2.0f * projection.reach, &distance);
        if (closest.location.face < 0)
            break;
        const float ratio = distance / projection.reach;
        // Written as a negation so that a NaN ratio ends the walk too.
        if (!(ratio <= 1.0f))
            break;
        const ScalpMesh::Uv uv = scalp.uvAt(closest.location);
        const float scale =
            (*projection.texelScales)[static_cast<std::size_t>(closest.location.face)];
        // The sample's share of the way through the samples is used as its share of the point
        // indices: with 5 points and 9 samples, sample 3 reads the width at index 1.5.
        const float width = projection.widthsVary
                                ? widthAt(widths, firstPoint, pointCount,
                                          static_cast<float>(pointCount - 1) *
                                              static_cast<float>(j) / static_cast<float>(count - 1))
                                : projection.strandWidth;
        // Texel rows run opposite to v: at size 1024, uv (0.25, 0.75) lands on texel (256, 256).
        samples.push_back({size * uv[0], (1.0f - uv[1]) * size, width * 0.5f * scale, ratio});
        // Length and width are both in world units, so the scale enters twice to give square
        // texels.
        if (j > 0)
            area += length(resampled[j] - resampled[j - 1]) * width * scale * scale;
    }
    // Radius of a disc with half the drawn area: 100 square texels give about 4.
    return std::sqrt(area * 0.5f / std::numbers::pi_v<float>);
}

} // namespace velloran::detail
