#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class ParamSet;
class ScalpMesh;
class StrandSet;

// The settings of a StrandMesh node: strands drawn as tubes (style 0) or ribbons (style 1).
struct StrandMeshSettings {
    int style = 0;
    int sides = 4;
    float widthScale = 1.0f;
    bool strandUVs = false;
    float density = 1.0f;   // 0..1
    int64_t maxStrands = 0; // 0: no cap
};

// One StrandMesh output to draw: the node's name, its strands (capped, carried with the scalp)
// and the display settings.
struct StrandMeshSource {
    std::string name;
    std::shared_ptr<const StrandSet> strands;
    int style = 0;
    int sides = 4;
    float widthScale = 1.0f;
    bool strandUVs = false;
};

// The node's settings from its parameters: "ribbon" exactly gives style 1, density is clamped
// to 0..1 (NaN gives 1), a negative maxStrands becomes 0.
StrandMeshSettings readStrandMeshSettings(const ParamSet& params);

// 2 for a ribbon, else the larger of 3 and sides.
int strandMeshSides(const StrandMeshSettings& settings);

// The vertices buildStrandMeshGeometry writes: per strand of n >= 2 points n x sides, plus the
// tip vertex of a tube.
uint64_t strandMeshVertexCount(const StrandSet& strands, const StrandMeshSettings& settings);

// Fills out[0, strandMeshVertexCount) with each strand's ring (tube, side order, then the tip)
// or its two ribbon edges (+ then -) per point, in strand order. Frames start from the scalp
// normal at the root when the scalp can serve (strandMeshScalp), else from the first segment.
void buildStrandMeshGeometry(const StrandSet& strands, const ScalpMesh* scalp,
                             const StrandMeshSettings& settings, Vec3f* out);

// At most maxStrands strand indices, ascending, chosen by the hashes of the strand ids so the
// choice stays from frame to frame; every index when maxStrands is at least the strand count.
std::vector<uint64_t> strandMeshIndices(const StrandSet& strands, int64_t maxStrands);

// Same length, and per entry the same name, the same strands object and equal display settings.
bool sameStrandMeshSources(const std::vector<StrandMeshSource>& a,
                           const std::vector<StrandMeshSource>& b);

// The scalp when it has triangles and the strands one root each, else null.
const ScalpMesh* strandMeshScalp(const StrandSet& strands, const ScalpMesh* scalp);

} // namespace velloran
