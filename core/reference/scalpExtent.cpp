#include "reference/scalpExtent.h"

#include "mesh/ScalpMesh.h"

namespace velloran {

Box3f scalpBox(const ScalpMesh& scalp) {
    Box3f box;
    for (const Vec3f& p : scalp.points())
        box.extend(p);
    return box;
}

float scalpExtent(const ScalpMesh& scalp) {
    const Box3f box = scalpBox(scalp);
    return length(box.max - box.min);
}

} // namespace velloran
