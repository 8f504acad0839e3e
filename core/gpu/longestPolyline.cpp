/*
 * Measures every strand in one serial pass and keeps the greatest length.
 */
#include "gpu/longestPolyline.h"

#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <algorithm>

namespace velloran::gpu {

float longestPolyline(const StrandSet& strands) {
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    const Vec3f* points = strands.points.get().data();
    float longest = 0.0f;
    // Offsets hold one entry more than there are strands; writing s + 1 keeps an empty array from
    // underflowing.
    for (std::size_t s = 0; s + 1 < offsets.size(); ++s)
        longest =
            std::max(longest, polylineLength(points + offsets[s], offsets[s + 1] - offsets[s]));
    return longest;
}

} // namespace velloran::gpu
