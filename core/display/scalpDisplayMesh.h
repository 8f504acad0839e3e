#pragma once

#include "display/DisplayGeometry.h"

namespace velloran {

class ScalpMesh;
struct ScalpMapView;

// The painted map on the scalp: each point pushed out along its area-weighted normal by 0.0015
// of the points' bounding-box diagonal (taken as at least 1e-6), coloured by mapTexelColor of
// its values clamped to 0..1 (a one-channel value as grey), alpha 1; the scalp's triangles as
// they are; no normals. Empty without a scalp, or unless the values hold exactly `channels`
// (4, else 1) values per scalp point.
DisplayGeometry scalpDisplayMesh(const ScalpMesh* scalp, const ScalpMapView& map);

} // namespace velloran
