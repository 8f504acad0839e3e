#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velloran {

class StrandSet;

// The turning angle in radians at each of the `count` points: 0 at both ends and wherever a
// neighbouring segment has no length, else the angle between the segments meeting there.
// out is resized to count.
void turningAngles(const Vec3f* points, std::size_t count, std::vector<float>& out);

// A new set in which strand i has exactly counts[i] points laid along its old polyline, evenly
// by arc length or, byCurvature, crowded into bends; widths (when the source has one per
// point) and point channels are interpolated along, ids, roots, strand channels and
// attachments carried over. Throws GraphError unless there is one count per strand.
std::shared_ptr<StrandSet> resampledStrand(const StrandSet& source,
                                           const std::vector<uint64_t>& counts, bool byCurvature);

// Writes strand i of `target` (whose offsets already give it its point count) from strand i of
// `source`: its points, and its widths (when widthsPerPoint) and point channels (the arrays of
// both sets, paired in order) unless the source strand or the target has fewer than 2 points.
// A strand already at its count is copied as it is unless byCurvature. Writes only strand i's
// ranges, so distinct strands may run at once.
void resampleStrandInto(const StrandSet& source, StrandSet& target, uint64_t i, bool byCurvature,
                        bool widthsPerPoint, std::span<const float* const> sourceChannels,
                        std::span<float* const> targetChannels, float* targetWidths);

} // namespace velloran
