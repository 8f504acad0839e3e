#pragma once

#include "simulation/GuideSolver.h"
#include "strands/Vec3f.h"

namespace velloran {

struct GuideScratch;
struct StepConstants;

// How far each point of the scratch's guide is under water (0 in air, 1 below the smooth band
// at the surface) and its wetness after the substep's wetting and drying. Every point counts,
// the root and pinned points too.
void updateWetness(GuideSolver::Impl& state, const StepConstants& step, GuideScratch& scratch);

// The velocity of the water current at the guide's root for a substep ending at `time`; zero
// without water or current.
Vec3f waterCurrent(const GuideSolver::Impl& state, const StepConstants& step, const Vec3f& root,
                   double time);

} // namespace velloran
