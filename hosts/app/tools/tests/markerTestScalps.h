#pragma once

#include <QString>

#include <memory>

namespace velloran {
class ScalpMesh;
}

namespace velloran::app::toolstest {

// A cap of the sphere of radius `scale` around +y, down to 60 degrees from the pole: 12 rings
// of 32 vertices, mirror-symmetric in x (vertex 0 of each ring on x = 0), and the pole.
std::shared_ptr<const ScalpMesh> sphereCapScalp(float scale = 1.0f);

// Writes the mesh as an OBJ file; false when it cannot be written.
bool writeObjScalp(const ScalpMesh& mesh, const QString& path);

} // namespace velloran::app::toolstest
