/*
 * Derives from each clump's axis the data needed to shape strands around it. centerShapes first
 * computes root normals and arc lengths for every centre, then, only on request, frames along the
 * axis and the direction a flat clump is squashed in. The second pass reads the normals written by
 * the first, so their order matters.
 */
#include "operators/clump/CenterShapes.h"

#include "guides/Guide.h"
#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"
#include "strands/hash.h"
#include "strands/mathConstants.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

bool onScalp(const ScalpMesh* scalp, const StrandRoot& root) {
    return scalp && root.face >= 0 &&
           static_cast<std::size_t>(root.face) < scalp->triangles().size();
}

// The root normal made perpendicular to the axis's first segment, else any perpendicular.
Vec3f firstNormal(const ClumpAxis& axis, const Vec3f& rootNormal) {
    // Removes the part of the normal that runs along the axis. Little is left when the axis leaves
    // the root straight along the normal, or when the normal is zero off the scalp, and any
    // perpendicular then serves.
    const Vec3f along = normalized(axis[1] - axis[0]);
    const Vec3f normal = rootNormal - dot(rootNormal, along) * along;
    if (lengthSquared(normal) > 1e-8f)
        return normalized(normal);
    return anyPerpendicular(axis[1] - axis[0]);
}

} // namespace

FlattenMode flattenMode(const std::string& text) {
    if (text == "random")
        return FlattenMode::random;
    if (text == "direction")
        return FlattenMode::direction;
    return FlattenMode::surface;
}

CenterShapes centerShapes(const ClumpCenters& centers, const ShapeRequest& request) {
    const std::size_t count = centers.size();
    CenterShapes shapes;
    shapes.normals.resize(count);
    shapes.lengths.resize(count);
    shapes.segmentEnds.resize(count);
    parallelFor(
        0, count,
        [&](std::size_t c) {
            const StrandRoot& root = centers.guides[c]->root;
            shapes.normals[c] =
                onScalp(request.scalp, root) ? request.scalp->normalAt(root) : Vec3f{};
            const std::array<float, kAxisPoints>& lengths = shapes.lengths[c];
            cumulativeArcLengths(centers.axes[c].data(), kAxisPoints, shapes.lengths[c].data());
            std::array<float, kAxisPoints - 1>& ends = shapes.segmentEnds[c];
            // Copies lengths 1 to 30 into the first 30 of the 31 entries, leaving the last for
            // infinity.
            std::copy(lengths.begin() + 1, lengths.end() - 1, ends.begin());
            ends.back() = std::numeric_limits<float>::infinity();
        },
        256);
    if (!request.frames)
        return shapes;
    shapes.frames.resize(count);
    if (request.flat)
        shapes.flattenAxes.resize(count);
    parallelFor(
        0, count,
        [&](std::size_t c) {
            const ClumpAxis& axis = centers.axes[c];
            // Scratch kept per thread, so its storage can be reused from one centre to the next.
            thread_local std::vector<StrandFrame> frames;
            computeStrandFrames(axis.data(), kAxisPoints, firstNormal(axis, shapes.normals[c]),
                                frames);
            std::copy(frames.begin(), frames.end(), shapes.frames[c].begin());
            if (!request.flat)
                return;
            const StrandFrame& first = frames.front();
            switch (request.flatten) {
            case FlattenMode::random: {
                // The angle comes from the clump's id and the seed, and turns the squash direction
                // within the plane across the axis at its root.
                const float phi =
                    kTwoPi * unitFloat(hashCombine(centers.guides[c]->id, request.seed ^ 0xf1a7));
                shapes.flattenAxes[c] =
                    std::cos(phi) * first.normal + std::sin(phi) * first.binormal;
                break;
            }
            case FlattenMode::direction:
                shapes.flattenAxes[c] = cross(first.tangent, request.flattenDirection);
                break;
            case FlattenMode::surface:
                // Off the scalp the stored normal is zero and gives no direction, so the frame's
                // own normal stands in.
                shapes.flattenAxes[c] = onScalp(request.scalp, centers.guides[c]->root)
                                            ? shapes.normals[c]
                                            : first.normal;
                break;
            }
        },
        64);
    return shapes;
}

} // namespace velloran
