#pragma once

#include "simulation/FrameRest.h"
#include "simulation/GuideSolver.h"
#include "simulation/PointParams.h"
#include "simulation/Quat.h"
#include "simulation/SimSettings.h"
#include "simulation/solverFormulas.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class ScalpMesh;

// Points of all guides lie in one array in guide order: guide j owns guideOffsets[j] up to
// guideOffsets[j + 1]. For a point k >= 1 of a guide, "its segment" runs from point k - 1.
struct GuideSolver::Impl {
    SimSettings settings;
    double fps = 24.0;
    int32_t frame = 0;
    bool started = false;
    std::vector<uint64_t> guideIds;
    std::vector<StrandRoot> rootLocations;
    std::vector<uint64_t> guideOffsets;
    std::vector<uint32_t> pointGuide;
    // Of the root's triangle, chosen at start so the root frame keeps its edge while the scalp
    // deforms; -1 without a valid triangle or scalp.
    std::vector<int32_t> rootCorners;
    std::vector<float> profileRootFactor;
    std::vector<float> rootProfile;
    std::vector<Vec3f> positions;
    std::vector<Vec3f> velocities;
    PointParams pointParams;
    bool usePointParams = false;
    std::vector<Vec3f> frameTargets;
    std::vector<Vec3f> blendedPositions;
    // The material frame of each point's segment (z along it); unused at a root point.
    std::vector<Quat> pointFrames;
    std::vector<float> wetness;
    FrameRest previousRest;
    FrameRest currentRest;
    std::vector<float> guideLengths;
    // The start frame's gravity in each root frame; empty unless groomedUnderGravity.
    std::vector<Vec3f> restGravity;
    float maxGuideLength = 0.0f;
    std::shared_ptr<const ScalpMesh> restScalp;
    // 0 when the scalp had no rest points.
    uint64_t restScalpHash = 0;
    std::vector<SolverRootFrame> restRootFrames;
    std::vector<uint8_t> hasRestRootFrame;
    std::vector<std::shared_ptr<const ScalpMesh>> previousColliders;

    // The rest scalp and its root frames for this scalp; nothing for a null or empty scalp.
    void rebuildRestScalp(const std::shared_ptr<const ScalpMesh>& scalp);
};

} // namespace velloran
