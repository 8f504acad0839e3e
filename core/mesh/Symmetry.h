#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>

namespace velloran {

class ScalpMesh;
class ScalpMirror;

// A mirror for symmetric work: across the plane where coordinate `axis` equals `center`, or,
// with a mirror table, through the scalp's own left/right correspondence. A small value; it
// shares the table.
struct Symmetry {
    int32_t axis = -1;                         // 0 x, 1 y, 2 z, -1 none; -1 under topology symmetry
    float center = 0.0f;                       // the plane's coordinate on axis
    std::shared_ptr<const ScalpMirror> mirror; // topology symmetry only
    const ScalpMesh* scalp = nullptr;          // the scalp the mirror maps, not owned

    bool hasMirror() const { return mirror != nullptr; }
    // A mirror table is held or the axis is 0, 1 or 2.
    bool isActive() const;
    // The mirror image of p: through the table on the scalp, else across the plane; p itself
    // when inactive.
    Vec3f mirrorPoint(const Vec3f& p) const;
    // The direction d at p mirrored the same way: the axis component negated, or carried
    // through the table's local frames at p.
    Vec3f mirrorDirection(const Vec3f& p, const Vec3f& d) const;
};

// Without topology the plane of (axis, center) as given; with it no plane, and the scalp's
// mirror table when the scalp has a triangle. The scalp is kept in either case.
Symmetry makeSymmetry(int32_t axis, float center, bool topology, const ScalpMesh* scalp);

} // namespace velloran
