/*
 * Turns a run of ScalpMesh frames into one Alembic mesh below one xform, both on a single uniform
 * time sampling. The constructor builds the archive, xform and mesh writers as locals and moves
 * them into State once all exist, so a null state_ means the writer is closed. writeFrame sends
 * topology and UVs with the first frame and positions alone afterwards, holding later frames to
 * the first point count. close takes the State away before it finishes the archive.
 */
#include "exchange/AlembicMeshWriter.h"

#include "exchange/alembic/ArchiveWriter.h"
#include "exchange/alembic/MeshWriter.h"
#include "exchange/alembic/TimeSampling.h"
#include "exchange/alembic/XformWriter.h"
#include "exchange/detail/alembicWriting.h"
#include "mesh/ScalpMesh.h"

#include <exception>
#include <span>
#include <vector>

namespace velloran {

struct AlembicMeshWriter::State {
    std::string path;
    abc::ArchiveWriter archive;
    abc::XformWriter xform;
    abc::MeshWriter mesh;
    uint32_t timeSamplingIndex = 0;
    uint64_t frameCount = 0;
    // Set once the first frame has been accepted; it means nothing while frameCount is 0.
    uint64_t firstPointCount = 0;
};

namespace {

// The first frame's topology: each triangle (t0, t1, t2) as the face (t0, t2, t1).
std::vector<int32_t> faceIndices(const ScalpMesh& mesh) {
    std::vector<int32_t> indices;
    indices.reserve(mesh.triangles().size() * 3);
    for (const ScalpMesh::Triangle& t : mesh.triangles())
        indices.insert(indices.end(), {t[0], t[2], t[1]});
    return indices;
}

// Uses the corner order of faceIndices, so each UV stays with its vertex: corners 0, 1, 2 of a
// triangle come out as 0, 2, 1. The bound on t + 2 leaves out an incomplete last triple.
std::vector<abc::V2f> faceCornerUvs(const ScalpMesh& mesh) {
    const std::vector<ScalpMesh::Uv>& uvs = mesh.cornerUvs();
    std::vector<abc::V2f> corners;
    corners.reserve(uvs.size());
    for (std::size_t t = 0; t + 2 < uvs.size(); t += 3)
        for (const std::size_t corner : {t, t + 2, t + 1})
            corners.push_back({uvs[corner][0], uvs[corner][1]});
    return corners;
}

} // namespace

AlembicMeshWriter::AlembicMeshWriter(const std::string& path, const std::string& objectName,
                                     double startTime, double frameDuration)
    : uncaughtAtConstruction_(std::uncaught_exceptions()) {
    try {
        // The sampling first: a refused duration leaves no temporary file behind.
        const abc::TimeSampling sampling = abc::TimeSampling::uniform(frameDuration, startTime);
        abc::ArchiveWriter archive(path);
        const uint32_t index = archive.addTimeSampling(sampling);
        abc::XformWriter xform = archive.top().addXform(objectName, index);
        abc::MeshWriter mesh = xform.addMesh(objectName + "Shape", index);
        state_ = std::make_unique<State>(
            State{path, std::move(archive), std::move(xform), std::move(mesh), index, 0, 0});
    } catch (const std::exception& failure) {
        throw detail::alembicPathError("cannot create", path, failure);
    }
}

AlembicMeshWriter::~AlembicMeshWriter() {
    // A frame failing mid-export must not replace a good file with the partial one; the
    // archive's own destructor then drops the temporary.
    if (std::uncaught_exceptions() > uncaughtAtConstruction_)
        return;
    // A destructor must not throw, so a caller who needs to know whether the file was completed
    // has to call close itself.
    try {
        close();
    } catch (const std::exception&) {
    }
}

void AlembicMeshWriter::writeFrame(const ScalpMesh& mesh) {
    if (!state_)
        throw AlembicError("the mesh writer is closed");
    State& s = *state_;
    const uint64_t pointCount = mesh.points().size();
    // The frame number in the message counts from 0: after a first frame of 500 points, a second
    // one of 499 is refused as "frame 1".
    if (s.frameCount > 0 && pointCount != s.firstPointCount)
        throw AlembicError("frame " + std::to_string(s.frameCount) + " has " +
                           std::to_string(pointCount) + " points; the first frame has " +
                           std::to_string(s.firstPointCount));
    if (s.frameCount == 0 && pointCount == 0)
        throw AlembicError("cannot write '" + s.path + "': the first frame has no points");
    try {
        abc::MeshSample sample;
        sample.positions = mesh.points();
        // The sample only views these vectors through spans, so they are declared outside the
        // branch to stay alive until set has run.
        std::vector<int32_t> indices;
        std::vector<int32_t> counts;
        std::vector<abc::V2f> uvs;
        if (s.frameCount == 0) {
            indices = faceIndices(mesh);
            counts.assign(mesh.triangles().size(), 3);
            sample.faceIndices = std::span<const int32_t>(indices);
            sample.faceCounts = std::span<const int32_t>(counts);
            if (!mesh.cornerUvs().empty()) {
                uvs = faceCornerUvs(mesh);
                sample.uvs = std::span<const abc::V2f>(uvs);
            }
        }
        s.mesh.set(sample);
    } catch (const std::exception& failure) {
        throw detail::alembicPathError("cannot write", s.path, failure);
    }
    // Both counters move only after set has returned, so a failed first frame leaves frameCount at
    // 0 and the next call sends the topology again.
    if (s.frameCount == 0)
        s.firstPointCount = pointCount;
    ++s.frameCount;
}

void AlembicMeshWriter::close() {
    if (!state_)
        return;
    // Moving the State into a local marks the writer closed even when archive.close throws.
    const std::unique_ptr<State> state = std::move(state_);
    state->archive.close();
}

uint64_t AlembicMeshWriter::frameCount() const { return state_ ? state_->frameCount : 0; }

} // namespace velloran
