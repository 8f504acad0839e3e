/*
 * Refers to the surface without owning it, so the surface must outlive this object; the rest mesh
 * is built once, without a lock.
 */
#include "operators/scatter/RestPoseMesh.h"

#include "mesh/ScalpMesh.h"

namespace velloran {

RestPoseMesh::RestPoseMesh(const ScalpMesh& surface) : surface_(surface) {}

RestPoseMesh::~RestPoseMesh() = default;

const ScalpMesh& RestPoseMesh::mesh() {
    if (surface_.restPoints().empty())
        return surface_;
    if (!built_)
        built_ = std::make_unique<const ScalpMesh>(surface_.restPoints(), surface_.triangles());
    return *built_;
}

} // namespace velloran
