#pragma once

#include "exchange/AlembicError.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;

// How a groom is exported for a game engine.
struct AlembicGroomOptions {
    // 0: the groom layout (Unreal); any other value: the plain layout (Unity: 1).
    int32_t engine = 0;
    // The per-strand channel whose values split the export into groom groups; empty: none.
    std::string groupChannel;
    // With shaftsChosen the feathers' shafts are kept exactly when keepShafts is set; without
    // it they are left out exactly when the feather layers hold rachis geometry.
    bool keepShafts = false;
    bool shaftsChosen = false;
    // Groom layout with groups: a feather group's shafts become its guides.
    bool featherGuides = false;
    // Groom layout: "iridescence" is also written as "groom_ao".
    bool iridescenceAsAO = false;
    // Share of the barbs written, above 0 and at most 1, and the factor on their widths.
    float barbDensity = 1.0f;
    float barbWidthScale = 1.0f;
    // Plain layout: points and widths are multiplied by it.
    float scale = 1.0f;
    // Plain layout: 0 keeps the points, 2 to 4096 resamples every strand.
    uint64_t pointsPerStrand = 0;
    // Plain layout with groups: points per strand of the groups with feathers; 0 uses
    // pointsPerStrand.
    uint64_t barbPoints = 0;
    // Plain layout with groups: most strands per curves object; 0 sets no limit.
    uint64_t maxGroupStrands = 64000;

    // "" when the options are valid, else the message of the first rule broken.
    std::string check() const;
    // Whether the shafts are left out of these strands.
    bool stripsShafts(const StrandSet& strands) const;
};

// One object group the export wrote, as it stood on the first frame.
struct AlembicObjectSummary {
    std::string objectPath; // the curves object (plain layout); empty in the groom layout
    std::string groupName;
    int32_t groupId = 0;
    bool barbs = false;
    uint64_t strandCount = 0;
    uint64_t pointsPerStrand = 0; // the resampling target, 0 without one
    uint64_t minPoints = 0;
    uint64_t maxPoints = 0;
};

// Exports a groom's strands frame by frame to one Alembic file for a game engine: barbs thinned
// and widened, shafts kept or left out, strands split into groom groups by a channel, through
// AlembicGroomCurvesWriter (engine 0) or AlembicCurvesWriter. Used from one thread at a time.
class AlembicGroomWriter {
public:
    // Throws std::invalid_argument with check()'s message before anything is created, and the
    // writers' AlembicError.
    AlembicGroomWriter(const std::string& path, const std::string& name, double startTime,
                       double frameDuration, AlembicGroomOptions options);
    ~AlembicGroomWriter();
    AlembicGroomWriter(const AlembicGroomWriter&) = delete;
    AlembicGroomWriter& operator=(const AlembicGroomWriter&) = delete;

    // The next frame; guides (groom layout) and scalp (root UVs) may be null. Throws the
    // writers' AlembicError; a failed frame does not count.
    void writeFrame(const StrandSet& strands, const StrandSet* guides = nullptr,
                    const ScalpMesh* scalp = nullptr);
    // Closes the writer; its errors pass on.
    void close();
    // One summary per object group of the first frame written.
    const std::vector<AlembicObjectSummary>& objects() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace velloran
