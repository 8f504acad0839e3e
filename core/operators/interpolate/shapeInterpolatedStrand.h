#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <vector>

namespace velloran {

struct Binding;
struct GuideChannels;
struct GuideRows;
class Ramp;
struct ScalpClearance;
class ScalpMesh;
struct ShapingScratch;
class StrandSet;
struct TubeFill;

// Everything the shaping of one strand reads, alike for every strand of an evaluation.
struct StrandShaping {
    const StrandSet* input = nullptr;
    // The output's private points, laid out as the input's.
    Vec3f* output = nullptr;
    const Binding* binding = nullptr;
    // Only when connected (with triangles).
    const ScalpMesh* scalp = nullptr;
    const GuideRows* rows = nullptr;
    const GuideChannels* channels = nullptr;
    // The output's channels, one per name of `channels`, in its order.
    std::vector<std::vector<float>*> strandChannels;
    std::vector<std::vector<float>*> pointChannels;
    // The influence channel, or null.
    std::vector<float>* influence = nullptr;
    float limitDistance = 0.0f;
    const Ramp* falloff = nullptr;
    bool takeLength = false;
    bool preserveLength = false;
    // The tubes and each strand's place among them, or null when tubes are not filled.
    const TubeFill* tubes = nullptr;
    // Null or an active clearance.
    const ScalpClearance* clearance = nullptr;
};

// Shapes strand i of the output from its bound guides: the weighted blend of the guide rows,
// each guide turned from its root normal onto the strand's and by its twist, placed at the
// strand's root and spaced evenly along its length ("length": the strand's own points scaled
// to the guides' length instead), faded toward the incoming strand by the influence of the
// distance limit. A strand rooted in a tube rides it instead, one near a tube leans toward
// riding it, and with a clearance the shaped strand is lifted out of the skin. Writes only
// strand i's points and channel entries; an unbound strand keeps
// its incoming points and is written nothing else. `scratch` is the calling thread's, prepared
// for the rows' stride.
void shapeInterpolatedStrand(const StrandShaping& shaping, std::size_t i, ShapingScratch& scratch);

} // namespace velloran
