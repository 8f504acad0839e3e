#pragma once

#include "simulation/GuideSolver.h"
#include "strands/Vec3f.h"

#include <vector>

namespace velloran {

class SparseVolume;
struct StepConstants;

// Pushes points down the gradient of the groom's density, splatted trilinearly into `density`
// on the lattice of the volume cell size. Skipped for a volume or cell size not above 0, and
// for a substep with a NaN coordinate or one 1e15 cells or more from the origin.
void preserveVolume(GuideSolver::Impl& state, const StepConstants& step, SparseVolume& density,
                    std::vector<Vec3f>& displacements);

} // namespace velloran
