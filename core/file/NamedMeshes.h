#pragma once

#include <map>
#include <memory>
#include <string>

namespace velloran {

class ScalpMesh;

// Meshes offered to the graph as "mesh:" inputs, by name. Shared and never written through:
// an edit replaces the mesh.
using NamedMeshes = std::map<std::string, std::shared_ptr<const ScalpMesh>>;

} // namespace velloran
