#pragma once

#include "reference/HairShell.h"

#include <cstddef>

namespace velloran {

struct GuidesFromReferenceOptions;
struct ReferenceTracer;

// Whether the shell also bounds hair by its distance to the scalp in the photos: the option
// above 0, or below 0 with a single view.
bool usesDistanceBound(const GuidesFromReferenceOptions& options, std::size_t viewCount);

// Fills the shell (reset first) with the voxels within maxLength + a voxel of the scalp that no
// view (nor, under symmetry, its mirror image) carves, dilated by one voxel. z layers run in
// parallel.
void buildHairShell(HairShell& shell, const ReferenceTracer& tracer);

// The carving test of one point at distance `scalpDistance` from the scalp: false when some view
// shows background there or, with the distance bound, hair that far would show farther from
// the scalp than the photo allows.
bool insideHairHull(const ReferenceTracer& tracer, const Vec3f& p, float scalpDistance);

} // namespace velloran
