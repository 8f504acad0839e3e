/*
 * Finds where one curve's root lands on this scalp and how the curve turns with it. bindRoot first
 * tests whether the stored root names a triangle of the file's scalp, then places it by UV or by
 * closest point. A failed placement clears `valid` and leaves the target and rotation unset, so
 * callers must test it first.
 */
#include "operators/reference/bindRoot.h"

#include "mesh/ScalpMesh.h"
#include "mesh/UvGrid.h"
#include "operators/reference/uvTangentFrame.h"
#include "strands/MinimalRotation.h"

#include <limits>

namespace velloran {

namespace {

// Roots are stored in the joined scalp's numbering; a piece starts at its first triangle there.
int32_t triangleOffset(const ScalpMesh& scalp) {
    // On a piece starting at triangle 100, local face 5 is stored as 105. Lookups on the piece
    // itself keep the local number.
    return scalp.isPiece() ? scalp.pieceFirstTriangle() : 0;
}

Mat3f rotationOf(const MinimalRotation& turn) {
    // The columns of a rotation matrix are the turned unit axes.
    return Mat3f::fromColumns(turn.apply({1.0f, 0.0f, 0.0f}), turn.apply({0.0f, 1.0f, 0.0f}),
                              turn.apply({0.0f, 0.0f, 1.0f}));
}

void bindByClosestPoint(const BindContext& context, bool onFileScalp, const StrandRoot& root,
                        const Vec3f& p0, const Vec3f& p1, RootTransform& out) {
    const SurfacePoint hit = context.scalp.closestPoint(p0, std::numeric_limits<float>::infinity());
    if (hit.location.face < 0) {
        out.valid = false;
        return;
    }
    // Without a usable root the first segment stands in for the normal. If that has no length
    // either, the hit's own normal is used, which means no turn.
    Vec3f direction = onFileScalp ? context.fileScalp->normalAt(root) : p1 - p0;
    direction = length(direction) > 1e-9f ? normalized(direction) : hit.normal;
    out.rotation = rotationOf(MinimalRotation(direction, hit.normal));
    out.root = {hit.location.face + triangleOffset(context.scalp), hit.location.u, hit.location.v};
    out.target = hit.position;
}

void bindByUv(const BindContext& context, bool onFileScalp, const StrandRoot& root,
              RootTransform& out) {
    // Unlike closest point, this mode has no fallback: without a root on the file's scalp there is
    // no UV to look up.
    if (!onFileScalp || context.grid == nullptr) {
        out.valid = false;
        return;
    }
    const ScalpMesh::Uv uv = context.fileScalp->uvAt(root);
    const StrandRoot location = context.grid->find(uv[0], uv[1]);
    if (location.face < 0) {
        out.valid = false;
        return;
    }
    const std::array<Vec3f, 3> from = uvTangentFrame(*context.fileScalp, root);
    const std::array<Vec3f, 3> to = uvTangentFrame(context.scalp, location);
    // Carries each axis of the file's frame onto the matching axis of this scalp's.
    const Mat3f toFrame = Mat3f::fromColumns(to[0], to[1], to[2]);
    const Mat3f fromFrame = Mat3f::fromColumns(from[0], from[1], from[2]);
    // The transpose serves as the inverse, which requires the file's frame to be orthonormal.
    out.rotation = toFrame * transpose(fromFrame);
    out.root = {location.face + triangleOffset(context.scalp), location.u, location.v};
    out.target = context.scalp.positionAt(location);
}

} // namespace

RootTransform bindRoot(const BindContext& context, const StrandRoot& root, const Vec3f& p0,
                       const Vec3f& p1) {
    RootTransform out;
    out.origin = p0;
    const bool onFileScalp =
        context.fileScalp != nullptr && root.face >= 0 &&
        static_cast<std::size_t>(root.face) < context.fileScalp->triangles().size();
    if (context.uv)
        bindByUv(context, onFileScalp, root, out);
    else
        bindByClosestPoint(context, onFileScalp, root, p0, p1, out);
    return out;
}

} // namespace velloran
