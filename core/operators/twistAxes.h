#pragma once

#include "operators/twistStrand.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

class PointIndex;
class StrandSet;
struct GuideSet;

// The guides of more than one point resampled to 32 samples each, in order.
TwistAxisSamples guideAxes(const GuideSet& guides);

// The roots (first samples) of the axes, for finding each strand's nearest.
std::vector<Vec3f> axisRoots(const TwistAxisSamples& axes);

// The clumps named by a per-strand channel, as axes.
struct ClumpAxes {
    TwistAxisSamples axes;
    // Per strand its clump's axis, or -1: a key below 0, a NaN or out-of-range value, or a
    // clump without core strands.
    std::vector<int64_t> strandAxis;
};

// Strands sharing a rounded channel value (clumps numbered in order of first appearance) turn
// around the mean of their core strands (those in previews), each sampled at 32 even shares of
// its point sequence. `values` has one entry per strand. Clump axes are built in parallel.
ClumpAxes clumpAxes(const StrandSet& strands, const float* values);

} // namespace velloran
