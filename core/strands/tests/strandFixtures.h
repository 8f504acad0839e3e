#pragma once

#include "strands/StrandSet.h"

#include <cstdint>
#include <vector>

namespace velloran::testkit {

// Strands of the given point counts. Point k of the whole set is (k, 2k, 3k) with width
// 0.5 + k; strand i has id 100 + i and root face i with u = 0.25, v = 0.5.
inline StrandSet indexedStrands(const std::vector<uint64_t>& pointCounts) {
    StrandSet set;
    uint64_t k = 0;
    for (std::size_t i = 0; i < pointCounts.size(); ++i) {
        std::vector<Vec3f> points;
        std::vector<float> widths;
        for (uint64_t j = 0; j < pointCounts[i]; ++j, ++k) {
            const float f = static_cast<float>(k);
            points.push_back({f, 2 * f, 3 * f});
            widths.push_back(0.5f + f);
        }
        set.addStrand(100 + i, points, widths, StrandRoot{static_cast<int32_t>(i), 0.25f, 0.5f});
    }
    return set;
}

} // namespace velloran::testkit
