/*
 * Chooses a mesh reader by file extension and gives both formats the same result type. An Alembic
 * failure is rethrown as MeshFileError, so callers need not handle the Alembic reader's own
 * exception.
 */
#include "app/meshfile/readMeshFile.h"

#include "app/meshfile/MeshFileError.h"
#include "app/meshfile/meshFilePaths.h"
#include "app/meshfile/parseObj.h"
#include "app/meshfile/readTextFile.h"
#include "exchange/AlembicMeshReader.h"

namespace velloran::app {

std::shared_ptr<const ScalpMesh> readMeshFile(const std::string& path) {
    const std::string extension = lowerExtension(path);
    if (extension == "obj")
        return readObjMesh(path);
    if (extension == "abc")
        return readAbcMesh(path, "", 0.0);
    throw MeshFileError("'" + path + "': not an .obj or .abc mesh");
}

std::shared_ptr<const ScalpMesh> readObjMesh(const std::string& path) {
    // The path doubles as the source name, so parse errors begin with the file's path.
    return meshFromObjText(readTextFile(path), path);
}

std::shared_ptr<const ScalpMesh> readAbcMesh(const std::string& path, const std::string& objectName,
                                             double time) {
    try {
        return AlembicMeshReader(path, objectName).read(time);
    } catch (const AlembicError& e) {
        // The new exception holds its own copy of the message, so it does not depend on e.
        throw MeshFileError(e.what());
    }
}

} // namespace velloran::app
