#include "display/removeHiddenSegments.h"

#include "display/SurfaceDepth.h"
#include "display/detail/strandChunks.h"

namespace velloran {

uint64_t removeHiddenSegments(const SurfaceDepth& depth, const Vec3f* points, uint64_t pointCount,
                              std::vector<uint32_t>& indices, LodRangeOffsets& ranges) {
    const uint64_t pairs = indices.size() / 2;
    std::vector<uint8_t> hidden(pairs, 0);
    detail::forStrandChunks(0, pairs, [&](uint64_t b, uint64_t e) {
        for (uint64_t p = b; p < e; ++p) {
            const uint32_t first = indices[2 * p];
            const uint32_t second = indices[2 * p + 1];
            if (first < pointCount && second < pointCount &&
                depth.hides(points[first], points[second]))
                hidden[p] = 1;
        }
    });
    uint64_t kept = 0;
    std::size_t range = 0;
    for (uint64_t p = 0; p < pairs; ++p) {
        while (range < ranges.size() && ranges[range] <= 2 * p)
            ranges[range++] = 2 * kept;
        if (hidden[p])
            continue;
        indices[2 * kept] = indices[2 * p];
        indices[2 * kept + 1] = indices[2 * p + 1];
        ++kept;
    }
    for (; range < ranges.size(); ++range)
        ranges[range] = 2 * kept;
    indices.resize(2 * kept);
    return pairs - kept;
}

} // namespace velloran
