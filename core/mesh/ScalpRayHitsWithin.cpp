/*
 * Answers one bounded ray query by building a temporary RaysFromPoint for the given origin.
 */
#include "mesh/RaysFromPoint.h"
#include "mesh/ScalpMesh.h"

namespace velloran {

bool ScalpMesh::rayHitsWithin(const Vec3f& origin, const Vec3f& direction,
                              float maxDistance) const {
    return RaysFromPoint(*this, origin).hitsWithin(direction, maxDistance);
}

} // namespace velloran
