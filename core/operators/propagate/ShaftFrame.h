#pragma once

#include "strands/StrandFrames.h"
#include "strands/Vec3f.h"

#include <cstddef>
#include <vector>

namespace velloran {

class ScalpMesh;
struct StrandRoot;

// The frames along one shaft: N is the vane normal (the way barbs rise), the vane plane is
// spanned by T and B. Rebuilt in place for shaft after shaft, so its arrays are reused.
struct ShaftFrame {
    const Vec3f* points = nullptr;
    std::size_t count = 0;
    // Arc length from point 0 to each point; total is the last.
    std::vector<float> cumulative;
    float total = 0.0f;
    std::vector<StrandFrame> frames;
};

// The frame at an arc-length fraction, and the shaft segment and fraction it lies on.
struct ShaftFrameSample {
    Vec3f position;
    Vec3f tangent;
    Vec3f normal;
    Vec3f binormal;
    std::size_t segment = 0;
    float fraction = 0.0f;
};

// The up direction of a shaft's vane: the scalp normal at a root on a scalp triangle; else
// away from the side the shaft bends to; else (0, 1, 0). The scalp may be null; requires
// count >= 2.
Vec3f vaneUp(const ScalpMesh* scalp, const StrandRoot& root, const Vec3f* points,
             std::size_t count);

// Fills `frame` for the shaft's points (count >= 2; the points must outlive its use): the first
// normal from up, (0, 1, 0) or (0, 0, 1), whichever first stands clear of the first segment,
// then carried along without twist.
void buildShaftFrame(const Vec3f* points, std::size_t count, const Vec3f& up, ShaftFrame& frame);

// The frame at arc-length fraction u (clamped to 0..1), interpolated on its segment.
ShaftFrameSample sampleShaftFrame(const ShaftFrame& frame, float u);

} // namespace velloran
