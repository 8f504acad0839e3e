#pragma once

#include "mesh/ScalpMesh.h"

namespace velloran::testkit {

// The square [-0.5, 0.5]^2 of the plane z = 0 as two triangles, normals +z.
inline ScalpMesh flatSquare(float z = 0.0f) {
    return ScalpMesh({{-0.5f, -0.5f, z}, {0.5f, -0.5f, z}, {0.5f, 0.5f, z}, {-0.5f, 0.5f, z}},
                     {{0, 1, 2}, {0, 2, 3}});
}

} // namespace velloran::testkit
