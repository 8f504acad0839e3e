#pragma once

#include "simulation/Quat.h"
#include "simulation/solverFormulas.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {

struct Guide;
struct GuideSet;
class ScalpMesh;

// The groomed shape of one input frame as the solver holds it: per guide its root frame, per
// point the point in root space and the rest data of the segment ending there (the root point
// holds zero length, the identity rotation and a zero term).
struct FrameRest {
    std::vector<SolverRootFrame> rootFrames;
    std::vector<Vec3f> localPoints;
    std::vector<float> restLengths;
    // From the previous segment's frame (the root frame for the first segment) to this one's.
    std::vector<Quat> restRotations;
    // 1 / (4 max(L, 0.0001)^2).
    std::vector<float> inverseLengthTerms;
};

// The guide's root frame: the scalp's frame at its root, its x axis on the triangle edge that
// starts at `corner`, when the scalp is given, the corner is not negative and the frame is
// valid; else one from the first segment (y along it, (0, 1, 0) for a zero or missing segment);
// the default frame for a guide without points.
SolverRootFrame rootFrame(const Guide& guide, int32_t corner, const ScalpMesh* scalp);

// Fills `rest` from the guides, laid out as `guideOffsets` says (guide count + 1 entries, the
// guides' point counts), with one reference corner per guide. The scalp may be null.
void buildFrameRest(const GuideSet& guides, const ScalpMesh* scalp,
                    const std::vector<int32_t>& rootCorners,
                    const std::vector<uint64_t>& guideOffsets, FrameRest& rest);

} // namespace velloran
