#pragma once

#include "simulation/GuideSolver.h"

namespace velloran {

struct GuideScratch;
struct StepColliders;
struct StepConstants;

// The post-solve of one guide: projects the segment lengths from root to tip, pushes the points
// out of the scalp and the colliders with friction (repeating projection and collision from the
// first point hit), derives the velocities and writes the positions back into the state. At the
// frame's end it also records the kinematic targets when the strength is partial.
void finishGuide(GuideSolver::Impl& state, const StepConstants& step,
                 const StepColliders& colliders, GuideScratch& scratch, bool frameEnd);

} // namespace velloran
