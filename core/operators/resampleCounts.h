#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

class StrandSet;

// The fewest and most segments a strand gets from the automatic modes.
struct SegmentLimits {
    int minSeg = 1;
    int maxSeg = 1;
};

// maxSeg is `segments` when at least 1, else one less than the most points of any counted
// strand (at least 2 points, at most 1024 segments); minSeg is `minSegments` (1 when not above
// 0), lowered to maxSeg. Counted are the strands whose preview value is at least 0.5, every
// strand when preview is null.
SegmentLimits segmentLimits(const StrandSet& strands, const float* preview, long long segments,
                            long long minSegments);

// The sum of the strand's turning angles in radians, front to back.
float totalTurning(const Vec3f* points, std::size_t count);

// About one segment per maxAngle (radians, above 0) of a total turning, held to the limits; a
// count that does not fit an int (NaN included) ends at minSeg.
int curvatureSegments(float turning, float maxAngle, const SegmentLimits& limits);

// The points curvature mode gives one strand: curvatureSegments of its totalTurning, plus 1.
uint64_t curvaturePointCount(const Vec3f* points, std::size_t count, float maxAngle,
                             const SegmentLimits& limits);

// The length mode's reference: the length at 95 % of the sorted lengths ({1} when there are
// none), at least 1e-9, snapped to 230 steps per decade of the groom unscaled by groomScale.
float referenceLength(std::vector<float> lengths, double groomScale);

// maxSeg segments for a strand of the reference length, in proportion for others, rounded and
// held to the limits; a count that does not fit an int ends at minSeg.
int lengthSegments(float length, float reference, const SegmentLimits& limits);

} // namespace velloran
