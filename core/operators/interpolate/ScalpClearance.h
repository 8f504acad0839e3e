#pragma once

#include "mesh/MeshCollider.h"

#include <memory>

namespace velloran {

class ScalpMesh;

// What keeping strands clear of the skin needs, scaled to the scalp: with L its rest-pose box
// diagonal rounded to an eighth of an octave and C the power of two nearest L / 256, the
// collider (cells of C) and the march's distances. Without a collider mesh there is no
// clearance.
struct ScalpClearance {
    MeshCollider collider;
    float clearanceMargin = 0.0f;  // L / 2048: height kept above the skin
    float clearanceEase = 0.0f;    // L / 32: length over which a lift fades
    float clearanceMaxStep = 0.0f; // L / 128: longest unlifted segment passed over untested
    float clearanceReach = 0.0f;   // L / 8: how deep below the skin a point is pushed out
    float clearanceBand = 0.0f;    // max(L / 32, L / 8) * 1.001 + 1e-6: search radius
    float sideLimit = 0.0f;        // 2C: surface points farther aside than this do not push

    bool active() const { return collider.mesh != nullptr; }
};

// The clearance of the scalp; inactive for a null scalp, one without triangles, or one whose
// box is empty or not finite.
ScalpClearance buildClearance(const std::shared_ptr<const ScalpMesh>& scalp);

} // namespace velloran
