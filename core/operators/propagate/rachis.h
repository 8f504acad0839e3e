#pragma once

#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran {

struct RachisSample;
struct Ramp;
struct ShaftFrame;
struct ShaftFrameSample;

// One rachis sample per shaft point: the point's frame, its arc-length fraction u and radius
// max(0.025 shaftWidth, 0.5 shaftWidth profile(u)). `out` holds frame.count samples.
void rachisSamples(const ShaftFrame& frame, float shaftWidth, const Ramp& profile,
                   RachisSample* out);

// Moves a barb's `count` points so that its root lies on the rachis tube of `sides` sides
// between the samples around `at`, where the barb's first segment (without its part along the
// shaft) points; with no such segment, where its side direction points.
void rootBarbOnShaft(Vec3f* points, uint32_t count, const Vec3f& side, const RachisSample* samples,
                     const ShaftFrameSample& at, int32_t sides, float shaftLength);

} // namespace velloran
