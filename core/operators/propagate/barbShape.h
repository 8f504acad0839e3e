#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>

namespace velloran {

struct BarbPlan;
struct PropagateSettings;
struct ShaftFrameSample;

// The direction of one barb segment: θ from the shaft tangent toward the barb's side within
// the vane, ε out of the vane toward the normal.
struct BarbAngles {
    float theta = 0.0f;
    float elevation = 0.0f;
};

// The angles of the segment at s = (i - 0.5) / segments with the given kinks: curl bends a vane
// barb toward the tip, lift raises it at the shaft and droop lowers it along its length; around
// the shaft there is no lift and droop turns the barb back toward the root.
BarbAngles barbAngles(const BarbPlan& barb, float s, float lift, float droop, float kinkIn,
                      float kinkOut);

// The random kink in and out of the vane that segment m (from 1) of a down barb adds to itself
// and every later segment, each at most downFrizz.
void frizzKink(const BarbPlan& barb, uint64_t seed, float downFrizz, uint32_t m, float& in,
               float& out);

// Walks a barb's segments from the root, giving each one's angles, kinks included.
class BarbSegments {
public:
    BarbSegments(const BarbPlan& barb, const PropagateSettings& settings);

    uint32_t count() const { return count_; }
    float segmentLength() const { return segmentLength_; }
    // The angles of segment 1, then 2, and so on.
    BarbAngles next();

private:
    const BarbPlan& barb_;
    float lift_;
    float droop_;
    float downFrizz_;
    uint64_t seed_;
    bool kinked_;
    uint32_t count_;
    float segmentLength_;
    uint32_t segment_ = 0;
    float kinkIn_ = 0.0f;
    float kinkOut_ = 0.0f;
};

// The barb's extents in the vane: along the shaft, and the absolute sideways extent.
struct BarbExtents {
    float along = 0.0f;
    float side = 0.0f;
};

BarbExtents barbExtents(const BarbPlan& barb, const PropagateSettings& settings);

// The barb's sideways direction: ±B on a vane side, turned by its phase from B toward N around
// the shaft.
Vec3f barbSideDirection(const BarbPlan& barb, const ShaftFrameSample& at);

// Writes the barb's points (barb.points of them) from its root at the frame sample of its t,
// every segment in that one frame.
void buildBarbPoints(const BarbPlan& barb, const ShaftFrameSample& at,
                     const PropagateSettings& settings, Vec3f* out);

// Whether the barbs of one side entry gather into split groups: a positive splitAmount and two
// or more vane groups among the entry's `groups`.
bool gathersSplitGroups(const BarbPlan* barbs, std::size_t count, int32_t groups,
                        float splitAmount);

// Draws each run of vane barbs of one split group toward its middle barb, more toward the
// tips: point i moves i * splitAmount / segments of the way. Barb b's points start at
// points[b * slot]; `snapshot` holds count * slot points of scratch.
void gatherSplitGroups(const BarbPlan* barbs, std::size_t count, Vec3f* points, std::size_t slot,
                       Vec3f* snapshot, int32_t segments, float splitAmount);

} // namespace velloran
