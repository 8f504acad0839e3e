#pragma once

#include "exchange/AlembicError.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velloran {

class ScalpMesh;

// Writes ScalpMesh frames as one animated polygon mesh: the xform `objectName` holding the mesh
// `objectName` + "Shape", frame k at startTime + k x frameDuration seconds. The first frame fixes
// the triangles and corner UVs; later frames add their points only. The archive grows beside
// the target and replaces it when the writer closes. Used from one thread at a time.
class AlembicMeshWriter {
public:
    // Throws AlembicError "cannot create '<path>': ..." (an unwritable folder, a frame duration
    // not finite and above 0, a bad object name).
    AlembicMeshWriter(const std::string& path, const std::string& objectName, double startTime,
                      double frameDuration);
    // Closes an open writer, swallowing its errors; destroyed while an exception unwinds, it
    // leaves the target as it was instead.
    ~AlembicMeshWriter();
    AlembicMeshWriter(const AlembicMeshWriter&) = delete;
    AlembicMeshWriter& operator=(const AlembicMeshWriter&) = delete;

    // Adds the mesh as the next frame. Throws AlembicError "the mesh writer is closed", "frame
    // <n> has <count> points; the first frame has <first count>", "cannot write '<path>': the
    // first frame has no points" or "cannot write '<path>': ..."; a refused frame writes nothing
    // and the writer stays open.
    void writeFrame(const ScalpMesh& mesh);
    // Completes the file and moves it onto the target; closed afterwards whatever happens, and a
    // second call does nothing. Throws AlembicError "cannot write '<path>': ..." or "cannot
    // replace '<path>': ...".
    void close();
    // The frames written so far; 0 once closed.
    uint64_t frameCount() const;

private:
    struct State;
    std::unique_ptr<State> state_;
    int uncaughtAtConstruction_ = 0;
};

} // namespace velloran
