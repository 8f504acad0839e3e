/*
 * Builds a frame from a surface point, its normal and one triangle edge, and carries points and
 * vectors between two such frames. surfaceFrame reads the three from a mesh and hands them to
 * makeRigidFrame; framePairAt does so on two poses with one shared corner. Failures travel as
 * invalid frames, which the pair's apply methods treat as no change.
 */
#include "mesh/RigidFrame.h"

#include "mesh/ScalpMesh.h"
#include "strands/StrandFrames.h"

#include <cmath>

namespace velloran {

namespace {

bool sameFloats(const RigidFrame& a, const RigidFrame& b) {
    return a.origin == b.origin && a.tangent == b.tangent && a.normal == b.normal &&
           a.binormal == b.binormal;
}

bool hasTriangle(const ScalpMesh& mesh, const StrandRoot& location) {
    return location.face >= 0 && static_cast<size_t>(location.face) < mesh.triangles().size();
}

} // namespace

// Lets the apply methods return their input bit for bit, where taking it apart and rebuilding it
// would round.
bool RigidFramePair::unchanged() const { return !from.valid || !to.valid || sameFloats(from, to); }

Vec3f RigidFramePair::applyToPoint(const Vec3f& p) const {
    if (unchanged())
        return p;
    const Vec3f d = p - from.origin;
    return to.origin + dot(d, from.tangent) * to.tangent + dot(d, from.normal) * to.normal +
           dot(d, from.binormal) * to.binormal;
}

Vec3f RigidFramePair::applyToVector(const Vec3f& v) const {
    if (unchanged())
        return v;
    return dot(v, from.tangent) * to.tangent + dot(v, from.normal) * to.normal +
           dot(v, from.binormal) * to.binormal;
}

bool isFinite(const Vec3f& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

RigidFrame makeRigidFrame(const Vec3f& origin, const Vec3f& normal, const Vec3f& edge) {
    // Removes the edge's part along the normal, which must be of unit length for this. Normal (0,
    // 1, 0) and edge (2, 3, 0) leave (2, 0, 0), so the tangent is (1, 0, 0) and the binormal (0,
    // 0, 1).
    const Vec3f projected = edge - normal * dot(edge, normal);
    const float len = length(projected);
    RigidFrame frame;
    frame.origin = origin;
    frame.normal = normal;
    frame.tangent = len > 1e-9f ? projected / len : anyPerpendicular(normal);
    frame.binormal = cross(frame.tangent, normal);
    frame.valid = isFinite(origin) && isFinite(frame.tangent) && isFinite(normal) &&
                  isFinite(frame.binormal) && length(normal) > 0.5f;
    if (!frame.valid)
        return {};
    return frame;
}

int longestEdgeCorner(const ScalpMesh& mesh, const StrandRoot& location) {
    if (!hasTriangle(mesh, location))
        return 0;
    const auto& tri = mesh.triangles()[static_cast<size_t>(location.face)];
    const auto& points = mesh.points();
    int best = 0;
    // Lets a triangle with no extent still pick corner 0; a NaN length never wins.
    float bestLength = -1.0f;
    for (int c = 0; c < 3; ++c) {
        const float len =
            length(points[static_cast<size_t>(tri[static_cast<size_t>((c + 1) % 3)])] -
                   points[static_cast<size_t>(tri[static_cast<size_t>(c)])]);
        if (len > bestLength) {
            bestLength = len;
            best = c;
        }
    }
    return best;
}

RigidFrame surfaceFrame(const ScalpMesh& mesh, const StrandRoot& location, int corner) {
    if (!hasTriangle(mesh, location))
        return {};
    const int c = corner < 0 ? longestEdgeCorner(mesh, location) : corner % 3;
    const auto& tri = mesh.triangles()[static_cast<size_t>(location.face)];
    const auto& points = mesh.points();
    const auto at = [&](int k) -> const Vec3f& {
        return points[static_cast<size_t>(tri[static_cast<size_t>(k)])];
    };
    const Vec3f edge = at((c + 1) % 3) - at(c);
    return makeRigidFrame(mesh.positionAt(location), mesh.normalAt(location), edge);
}

RigidFramePair framePairAt(const ScalpMesh& from, const ScalpMesh& to, const StrandRoot& location) {
    // Chosen once for both poses: if each took its own longest edge, the tangents could follow
    // different edges and add a turn that the surface did not make.
    const int corner = longestEdgeCorner(from, location);
    return {surfaceFrame(from, location, corner), surfaceFrame(to, location, corner)};
}

} // namespace velloran
