#pragma once

#include "mesh/ScalpMesh.h"

#include <memory>

namespace velloran::fieldstest {

// Two triangles of three points each, joined from the pieces "a" (points 0-2) and "b" (3-5).
inline std::shared_ptr<const ScalpMesh> twoPieceScalp() {
    auto scalp = std::make_shared<ScalpMesh>(
        std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {3, 4, 5}});
    scalp->setPieces({{"a", 0, 1, 0, 3}, {"b", 1, 1, 3, 3}});
    return scalp;
}

} // namespace velloran::fieldstest
