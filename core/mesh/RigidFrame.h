#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

namespace velloran {

class ScalpMesh;

// A frame of a scalp at one surface location. binormal = tangent x normal. A frame that cannot
// be built is all zeros with valid false.
struct RigidFrame {
    Vec3f origin;
    Vec3f tangent;
    Vec3f normal;
    Vec3f binormal;
    bool valid = false;
};

// Two frames at the same surface location, on the pose carried from and the pose carried to.
struct RigidFramePair {
    RigidFrame from;
    RigidFrame to;

    // True when either frame is invalid, or when the twelve floats of the two frames are equal
    // one for one (exact comparison; NaN is unequal).
    bool unchanged() const;
    // p expressed in `from` and rebuilt in `to`; p itself when unchanged().
    Vec3f applyToPoint(const Vec3f& p) const;
    // v turned from the axes of `from` to those of `to`, without the origins; v itself when
    // unchanged().
    Vec3f applyToVector(const Vec3f& v) const;
};

// All three components are finite.
bool isFinite(const Vec3f& v);

// The frame at `origin` with the given normal, its tangent along `edge` projected off the normal
// (anyPerpendicular of the normal when that projection is not longer than 1e-9). Valid when every
// vector is finite and the normal is longer than 0.5; otherwise all zeros.
RigidFrame makeRigidFrame(const Vec3f& origin, const Vec3f& normal, const Vec3f& edge);

// The corner c (0..2) of the location's triangle whose edge to corner (c + 1) mod 3 is strictly
// the longest on this mesh (ties keep the lower corner); 0 for a triangle index out of range.
int longestEdgeCorner(const ScalpMesh& mesh, const StrandRoot& location);

// The mesh's frame at the location, its tangent along the triangle edge that starts at `corner`
// (longestEdgeCorner for a negative corner). All zeros and invalid for a triangle out of range.
RigidFrame surfaceFrame(const ScalpMesh& mesh, const StrandRoot& location, int corner);

// The frames of two poses of one topology at the location, both following the edge chosen by
// longestEdgeCorner on `from`.
RigidFramePair framePairAt(const ScalpMesh& from, const ScalpMesh& to, const StrandRoot& location);

} // namespace velloran
