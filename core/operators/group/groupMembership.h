#pragma once

#include "strands/Vec3f.h"

#include <string>
#include <vector>

namespace velloran {

class GuideHierarchy;
class StrandSet;

// A smooth step of width `softness` around the threshold (a hard step, in from the threshold
// up, when the softness is 0 or less).
struct SmoothThreshold {
    float threshold = 0.5f;
    float softness = 0.0f;

    float operator()(float value) const;
};

// 1 inside, 0 beyond the falloff, smoothly between; d is the signed distance to the region.
float groupSoftEdge(float d, float falloff);

// Signed distances of p to a sphere and to a box of these half sizes.
float sphereDistance(const Vec3f& p, const Vec3f& center, float radius);
float boxDistance(const Vec3f& p, const Vec3f& center, const Vec3f& halfSize);

// Per strand, the membership of the guides of the named hierarchy groups (and their child
// groups) nearest its first point, blended from the 4 nearest guide roots by inverse squared
// distance and passed through the threshold. `names` is the "guideGroup" text. Throws
// GraphError when no group is named, one is unknown, or there are no guides to go by.
std::vector<float> guideGroupMembership(const StrandSet& strands, const GuideHierarchy* hierarchy,
                                        const std::string& names, const SmoothThreshold& threshold);

} // namespace velloran
