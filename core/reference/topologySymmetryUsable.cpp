/*
 * Builds the mirror table on each call and counts its pairs; a table that could not be made means
 * no, and of 10 vertices 9 must be mirrored.
 */
#include "reference/topologySymmetryUsable.h"

#include "mesh/ScalpMesh.h"
#include "mesh/ScalpMirror.h"

namespace velloran {

bool topologySymmetryUsable(const ScalpMesh& scalp) {
    if (scalp.triangles().empty())
        return false;
    const auto mirror = ScalpMirror::of(scalp);
    return mirror && static_cast<double>(mirror->mirroredCount()) >=
                         0.9 * static_cast<double>(scalp.points().size());
}

} // namespace velloran
