#pragma once

#include "strands/InstanceSet.h"

#include <cstdint>

namespace velloran {

// The outline and dome of a procedural scale plate. x runs across, y along it from the root
// (0) to the tip (1), z up; the top faces +z. The defaults are the "velloran:scale" plate.
struct ScalePlateShape {
    int32_t rows = 6;         // along the length; below 2 counts as 2
    int32_t columns = 4;      // across; below 2 counts as 2
    float width = 1.0f;       // at the widest point
    float baseWidth = 0.55f;  // at the root, a fraction of the widest width
    float widestAt = 0.35f;   // along the length, clamped to [0.05, 0.95]
    float pointedness = 1.0f; // clamped to [0, 1]: 0 round, 1 pointed
    float thickness = 0.1f;   // dome height at the centre line
    float edgeHeight = 0.35f; // share of the thickness kept at the rim, clamped to [0, 1]
    float keel = 0.04f;       // extra ridge height along the centre line
};

// The half width of the plate's outline at length position t: rising from the base width to the
// widest point, then closing toward the tip, never below 1 % of the half width past the widest
// point.
float plateHalfWidth(const ScalePlateShape& shape, float t);

// The plate as a valid prototype: a domed top grid, a side wall and a flat bottom fan, with hard
// rim edges; (rows + 1)(columns + 1) + 6 (rows + columns) + 1 vertices.
InstancePrototype scalePrototypeMesh(const ScalePlateShape& shape);

} // namespace velloran
