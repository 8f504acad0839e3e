/*
 * Resamples the guides in parallel into rows of equal length, each stored relative to its own
 * first sample, with root, normal and length in arrays sized beforehand so that a guide writes
 * just its own entries.
 */
#include "operators/interpolate/GuideRows.h"

#include "guides/Guide.h"
#include "mesh/ScalpMesh.h"
#include "operators/interpolate/guideRowLength.h"
#include "operators/interpolate/resampleGuideRow.h"
#include "strands/parallelFor.h"

namespace velloran {

GuideRows prepareGuideRows(std::span<const Guide* const> guides, std::size_t rowLength, bool smooth,
                           const ScalpMesh* scalp) {
    GuideRows rows;
    const std::size_t count = guides.size();
    rows.rowLength = rowLength;
    rows.stride = guideRowStride(rowLength);
    // Zero filling supplies the padding. With rowLength 10 the stride is 12, so guide 2 starts at
    // float 72, its y block at 84 and its z block at 96.
    rows.offsets.assign(3 * rows.stride * count, 0.0f);
    rows.roots.resize(count);
    rows.normals.assign(count, Vec3f{0.0f, 0.0f, 0.0f});
    rows.hasNormal.assign(count, 0);
    rows.lengths.resize(count);
    parallelFor(
        0, count,
        [&](std::size_t g) {
            // Kept per thread so that its allocation is reused from guide to guide.
            thread_local std::vector<Vec3f> samples;
            samples.resize(rowLength);
            const Guide& guide = *guides[g];
            rows.lengths[g] = resampleGuideRow(guide, rowLength, smooth, samples.data());
            // The root from the guide itself: a smoothed row's first sample moves by rounding
            // with the rest of the guide, and the binding would follow it at every dab.
            const Vec3f& root = guide.points[0];
            rows.roots[g] = scalp != nullptr ? scalp->restPositionAt(guide.root, root) : root;
            const Vec3f first = samples[0];
            if (scalp != nullptr && scalp->isValidRoot(guide.root))
                rows.normals[g] = scalp->normalAt(guide.root);
            const Vec3f& n = rows.normals[g];
            // Tests the normal itself, so a valid root whose normal comes back zero also counts as
            // having none.
            rows.hasNormal[g] = n.x != 0.0f || n.y != 0.0f || n.z != 0.0f ? 1 : 0;
            float* x = rows.offsets.data() + 3 * rows.stride * g;
            float* y = x + rows.stride;
            float* z = y + rows.stride;
            for (std::size_t s = 0; s < rowLength; ++s) {
                x[s] = samples[s].x - first.x;
                y[s] = samples[s].y - first.y;
                z[s] = samples[s].z - first.z;
            }
        },
        8);
    return rows;
}

} // namespace velloran
