#pragma once

#include <memory>
#include <string>

namespace velloran {
class ScalpMesh;
}

namespace velloran::app {

// A scalp mesh from an OBJ file or the first polygon mesh of an Alembic archive at time 0,
// picked by the extension ("obj" or "abc", any case). Throws MeshFileError, "'<path>': not an
// .obj or .abc mesh" for any other extension.
std::shared_ptr<const ScalpMesh> readMeshFile(const std::string& path);

// The mesh of an OBJ file (the path is the messages' source name).
std::shared_ptr<const ScalpMesh> readObjMesh(const std::string& path);

// The Alembic mesh of that name (empty: the first) at `time` seconds; the reader's AlembicError
// becomes a MeshFileError with the same message.
std::shared_ptr<const ScalpMesh> readAbcMesh(const std::string& path, const std::string& objectName,
                                             double time);

} // namespace velloran::app
