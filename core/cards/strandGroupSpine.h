#pragma once

#include "strands/StrandFrames.h"
#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;

// Every card spine has this many stations, station i at arc-length fraction i / 32.
inline constexpr std::size_t kSpineStations = 33;
inline constexpr std::size_t kLastSpineStation = kSpineStations - 1;

// Buffers of strandGroupSpineInto, kept between calls so that a task allocates once.
struct SpineScratch {
    std::vector<Vec3f> resampled; // 33 points per strand
    std::vector<float> values;    // one value per strand: a coordinate, or the reach past the tip
    std::vector<Vec3f> extended;  // the spine with its tip extension
};

// The group's spine: 33 points, each coordinate the median of the strands resampled to 33
// points, extended past the tip to reach nine strands in ten (every strand below 10 strands)
// plus 1 % of its length. Strand indices must be below the strand count.
std::vector<Vec3f> strandGroupSpine(const StrandSet& strands, const std::vector<uint64_t>& group);

// strandGroupSpine into spine (resized to 33) with the caller's scratch.
void strandGroupSpineInto(const StrandSet& strands, const std::vector<uint64_t>& group,
                          SpineScratch& scratch, std::vector<Vec3f>& spine);

// strandGroupSpineInto from strands already resampled to 33 points each in
// scratch.resampled (resampleGroupStrands), for callers that drop strands and measure again.
void spineOfResampledGroup(const StrandSet& strands, const std::vector<uint64_t>& group,
                           SpineScratch& scratch, std::vector<Vec3f>& spine);

// The direction a spine's frames start from: the normal of the scalp point closest to its root,
// or (0, 1, 0) without a scalp or with one without triangles.
Vec3f spineUp(const Vec3f& root, const ScalpMesh* scalp);

// Rotation-minimising frames along the spine, one per point, the first normal being `up` made
// perpendicular to the first segment (anyPerpendicular of it when nearly parallel). Requires at
// least two points.
void spineFramesInto(const std::vector<Vec3f>& spine, const Vec3f& up,
                     std::vector<StrandFrame>& frames);

// spineFramesInto from spineUp(spine[0], scalp). Requires at least two points.
std::vector<StrandFrame> spineFrames(const std::vector<Vec3f>& spine, const ScalpMesh* scalp);

} // namespace velloran
