#pragma once

#include "exchange/AlembicError.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;

// One groom group for AlembicGroomCurvesWriter::writeGroomGroups.
struct GroomGroup {
    int32_t id = 0;
    std::string name;
    const StrandSet* strands = nullptr;
    // May be null.
    const StrandSet* guides = nullptr;
};

// Writes frames of strands and guides as linear Alembic curves in the groom layout game engines
// import: under the xform `name`, "strands" and "guides" curves (or a pair per groom group)
// with the groom_* attributes. The strands are written as they are; the first frame fixes the
// objects and their attributes. The archive grows beside the target and replaces it when the
// writer closes. Used from one thread at a time.
class AlembicGroomCurvesWriter {
public:
    // Throws AlembicError "cannot create '<path>': ..." (no temporary file is left then).
    AlembicGroomCurvesWriter(const std::string& path, const std::string& name,
                             const std::string& groupName, double startTime, double frameDuration);
    // Closes an open writer, swallowing its errors; destroyed while an exception unwinds, it
    // leaves the target as it was instead.
    ~AlembicGroomCurvesWriter();
    AlembicGroomCurvesWriter(const AlembicGroomCurvesWriter&) = delete;
    AlembicGroomCurvesWriter& operator=(const AlembicGroomCurvesWriter&) = delete;

    // "groom_ao" beside "groom_iridescence" on the strands objects created afterwards.
    void setIridescenceAsAO(bool enabled);

    // The next frame without groups; guides (may be null or empty) make a "guides" object only
    // on the first frame; the scalp (may be null) gives the strands' root UVs. Throws
    // AlembicError "writer is closed", "the groom was written in groups" or "cannot write
    // frame: ...".
    void writeGroom(const StrandSet& strands, const StrandSet* guides = nullptr,
                    const ScalpMesh* scalp = nullptr);
    // The next frame of groom groups, fixed by the first frame and matched by id later. Throws
    // AlembicError "writer is closed", "the groom was written without groups", "two groups with
    // the id <id>" or "cannot write frame: ...".
    void writeGroomGroups(const std::vector<GroomGroup>& groups, const ScalpMesh* scalp = nullptr);
    // Completes the file and moves it onto the target; closed afterwards whatever happens, and
    // a second call does nothing.
    void close();

private:
    struct State;
    std::unique_ptr<State> state_;
    int uncaughtAtConstruction_ = 0;
};

} // namespace velloran
