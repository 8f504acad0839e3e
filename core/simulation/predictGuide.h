#pragma once

#include "simulation/GuideSolver.h"
#include "simulation/solverFormulas.h"
#include "strands/Vec3f.h"

#include <cstddef>
#include <vector>

namespace velloran {

struct StepConstants;

// The constraint parameters of the segment ending at a point; bend or twist compliance -1
// switches that constraint off. The root point's record keeps the default.
struct SegmentParams {
    float restLength = 0.0f;
    float inverseMass = 0.0f;
    float inverseInertia = 0.0f;
    float stretchCompliance = 0.0f;
    float bendCompliance = -1.0f;
    float twistCompliance = -1.0f;
};

// One guide's working copy during a substep. Each worker thread keeps four, reused batch after
// batch, so the vectors only ever grow.
struct GuideScratch {
    std::size_t guide = 0;
    std::size_t firstPoint = 0;
    std::size_t pointCount = 0;
    SolverRootFrame endFrame;
    std::vector<Vec3f> predicted;
    std::vector<Vec3f> targets;
    // One more than the points; zero until the post-solve fills them.
    std::vector<Vec3f> corrections;
    std::vector<float> submersion;
    std::vector<SegmentParams> segments;
};

// The four scratches of the calling thread.
GuideScratch* threadGuideScratch();

// Predicts guide `guide` over the substep from fraction x0 to x1 of the step (ending at `time`
// seconds) into the scratch: carries it with the head as far as the inertia leaves it, sets the
// kinematic targets and integrates gravity, air drag toward the wind and damping. A guide of
// one point is placed on its target. True when the guide has two or more points and goes on to
// the rod solve.
bool predictGuide(GuideSolver::Impl& state, const StepConstants& step, GuideScratch& scratch,
                  std::size_t guide, float x0, float x1, double time, bool frameEnd);

} // namespace velloran
