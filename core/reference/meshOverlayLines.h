#pragma once

#include "reference/ReferenceCamera.h"

#include <vector>

namespace velloran {

class ScalpMesh;

// One line over a photo, in photo pixels.
struct OverlaySegment {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;

    friend bool operator==(const OverlaySegment&, const OverlaySegment&) = default;
};

// The scalp's edges as the camera sees them, sorted by (x0, y0, x1, y1): with silhouetteOnly
// the edges between a facing and a non-facing triangle (open borders of facing triangles
// included), otherwise every edge of a facing triangle except the diagonals inside a polygon.
// Edges with a vertex the camera cannot project are left out.
std::vector<OverlaySegment> meshOverlayLines(const ScalpMesh& scalp, const ReferenceCamera& camera,
                                             bool silhouetteOnly);

} // namespace velloran
