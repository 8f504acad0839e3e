#pragma once

namespace velloran {

class ScalpMesh;

// The diagonal of the axis-aligned box around the scalp's points: the scene scale of guides
// from photos. Callers reject meshes without triangles first.
float scalpDiagonal(const ScalpMesh& scalp);

} // namespace velloran
