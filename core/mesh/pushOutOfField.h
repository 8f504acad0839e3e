#pragma once

#include "strands/Vec3f.h"

namespace velloran {

class ScalpMesh;
class MeshDistanceField;
struct CollisionProbe;

// Moves p out of the mesh to `radius` above its closest surface point when p lies below that and
// no deeper than `depth`, looking no farther than `reach`; true when p was moved. The field (may
// be null) answers first; an undecided answer falls back to an exact closest-point query.
bool pushOutOfField(const ScalpMesh& mesh, const MeshDistanceField* field, Vec3f& p, float radius,
                    float depth, float reach, CollisionProbe* probe = nullptr);

} // namespace velloran
