#pragma once

#include "exchange/AlembicError.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;
struct ScaleMesh;

// How the plain layout shapes the strands it writes.
struct AlembicCurvesOptions {
    // Points and widths are multiplied by it; above 0 and finite.
    float scale = 1.0f;
    // 0 keeps the strands' points, 2 or more resamples every strand to that many.
    uint64_t pointsPerStrand = 0;
    // UVs per point (the root UV repeated along the strand) instead of per curve.
    bool uvsPerPoint = false;
    // Strands without a valid root width get one.
    bool fillRootWidths = false;
    // Per-point float channels are written too.
    bool pointChannels = false;
};

// One named group of strands for AlembicCurvesWriter::writeStrandGroups.
struct CurvesGroup {
    std::string name;
    const StrandSet* strands = nullptr;
    // 0 uses the writer's option; 2 or more resamples this group's strands.
    uint64_t pointsPerStrand = 0;
};

// Writes frames of strands as linear Alembic curves in the plain layout: the xform `name`
// holding the curves `name` + "Shape" (or one xform and curves per group), with "strandId",
// "Cd", per-curve and optionally per-point float channels, per-point widths, root UVs, and a
// "scales" polygon mesh; frame k at startTime + k x frameDuration. The first frame fixes the
// objects and their parameters. The archive grows beside the target and replaces it when the
// writer closes. Used from one thread at a time.
class AlembicCurvesWriter {
public:
    // Throws AlembicError "the scale must be positive", "strands need at least 2 points" or
    // "cannot create '<path>': ..." (no temporary file is left then).
    AlembicCurvesWriter(const std::string& path, const std::string& name, double startTime,
                        double frameDuration, AlembicCurvesOptions options = {});
    // Closes an open writer, swallowing its errors; destroyed while an exception unwinds, it
    // leaves the target as it was instead.
    ~AlembicCurvesWriter();
    AlembicCurvesWriter(const AlembicCurvesWriter&) = delete;
    AlembicCurvesWriter& operator=(const AlembicCurvesWriter&) = delete;

    // The next frame of the single curves object; scalp (root UVs) and scales may be null.
    // Throws AlembicError "writer is closed", "the strands were written in groups", "cannot
    // write the scales: ..." or "cannot write frame: ...".
    void writeStrands(const StrandSet& strands, const ScalpMesh* scalp = nullptr,
                      const ScaleMesh* scales = nullptr);
    // The next frame of one curves object per group, the groups fixed by the first frame.
    // Throws AlembicError "writer is closed", "the strands were written without groups", "two
    // groups named '<name>'" or "cannot write frame: ...".
    void writeStrandGroups(const std::vector<CurvesGroup>& groups,
                           const ScalpMesh* scalp = nullptr);
    // The full paths of the curves objects in creation order; empty once closed.
    std::vector<std::string> objectPaths() const;
    // Completes the file and moves it onto the target; closed afterwards whatever happens, and
    // a second call does nothing. Throws AlembicError "cannot write '<path>': ..." or "cannot
    // replace '<path>': ...".
    void close();

private:
    struct State;
    std::unique_ptr<State> state_;
    int uncaughtAtConstruction_ = 0;
};

} // namespace velloran
