#pragma once

#include "mesh/ScalpMesh.h"

#include <memory>
#include <string>
#include <utility>

namespace velloran::fieldstest {

// A piece of one triangle count and point count, starting at the given triangle and point.
inline ScalpPiece scalpPiece(std::string name, int64_t firstTriangle, int64_t triangleCount,
                             int64_t firstPoint, int64_t pointCount) {
    ScalpPiece piece;
    piece.name = std::move(name);
    piece.firstTriangle = firstTriangle;
    piece.triangleCount = triangleCount;
    piece.firstPoint = firstPoint;
    piece.pointCount = pointCount;
    return piece;
}

// Two triangles of three points each, joined from the pieces "a" (points 0-2) and "b" (3-5).
inline std::shared_ptr<const ScalpMesh> twoPieceScalp() {
    auto scalp = std::make_shared<ScalpMesh>(
        std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {3, 4, 5}});
    scalp->setPieces({scalpPiece("a", 0, 1, 0, 3), scalpPiece("b", 1, 1, 3, 3)});
    return scalp;
}

} // namespace velloran::fieldstest
