#pragma once

#include "strands/Vec3f.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velloran {
class ScalpMesh;
}

namespace velloran::app {

// What an OBJ text holds for the application.
struct ObjData {
    // Positions in file order, faces fanned into triangles from their first corner, one
    // polygon (triangle count) per face, and corner UVs when every corner named one.
    std::shared_ptr<const ScalpMesh> mesh;
    // Three per triangle, in triangle and corner order; empty unless every corner named one.
    std::vector<Vec3f> cornerNormals;
    // The first "o" or "g" name and the first "usemtl" name; empty when there is none.
    std::string objectName;
    std::string material;
};

// Parses OBJ text ("v", "vt", "vn", "f", "o", "g", "usemtl"; other statements ignored) in the
// classic locale. Throws MeshFileError "<source>:<line>: " + "bad vertex", "bad texture
// coordinate", "bad normal", "bad face corner '<token>'", "a face needs 3 corners" or
// "<element> index <i> out of range", and "<source>: no faces" without positions or faces.
ObjData parseObj(std::string_view text, std::string_view source);

// The mesh of parseObj.
std::shared_ptr<const ScalpMesh> meshFromObjText(std::string_view text, std::string_view source);

} // namespace velloran::app
