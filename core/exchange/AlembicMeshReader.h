#pragma once

#include "exchange/AlembicError.h"
#include "strands/Vec3f.h"

#include <memory>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;

// One polygon mesh of an Alembic archive, read at any time in seconds as the triangle mesh a
// groom grows on. The archive stays open for the reader's life; every read goes back to the
// file, and no call changes the reader. Used from one thread at a time.
class AlembicMeshReader {
public:
    // Opens the archive and finds the mesh: the first polygon mesh (empty name), or one whose own
    // name is `objectName`, or the first below an object of that name. Throws AlembicError
    // "cannot read '<path>': ..." when the archive cannot be read, and "'<path>': no polygon
    // mesh" (+ " named '<objectName>'") when there is no such mesh.
    AlembicMeshReader(const std::string& path, const std::string& objectName);
    ~AlembicMeshReader();
    AlembicMeshReader(const AlembicMeshReader&) = delete;
    AlembicMeshReader& operator=(const AlembicMeshReader&) = delete;

    // The mesh at `time`: the points of pointsAt, triangles fanned from the first sample's faces
    // with the winding reversed, and corner UVs when the file's UVs fit the mesh. Throws
    // AlembicError "a face with fewer than 3 corners", "face counts past the indices", "a face
    // index out of range", "a UV index out of range", or "cannot read '<path>': ...".
    std::shared_ptr<const ScalpMesh> read(double time) const;
    // The positions at `time`, blended between samples, with the xforms above the mesh applied.
    // Throws AlembicError "cannot read '<path>': ...".
    std::vector<Vec3f> pointsAt(double time) const;

    // Whether the positions or any xform above the mesh change over time.
    bool isAnimated() const;
    // The time span over which anything moves; false, with the outputs untouched, when nothing
    // does. Either pointer may be null.
    bool timeRange(double* start, double* end) const;
    // The own name of the mesh object (not its full path).
    const std::string& meshName() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace velloran
