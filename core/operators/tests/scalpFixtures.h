#pragma once

#include "operatorFixtures.h"

#include <memory>
#include <string>

namespace velloran {
class ScalpMesh;
}

// Meshes and parameter rows the tests of the mesh source nodes share.
namespace velloran::optest {

// A flat cage of columns x rows unit quads (two triangles each, recorded as quads), render
// level 0 from `source`.
std::shared_ptr<const ScalpMesh> quadGrid(int columns, int rows, const std::string& source = "");

// The "subdivision" row of a mesh source node whose help text names the mesh `noun`.
SpecRow subdivisionRow(const std::string& noun);

} // namespace velloran::optest
