#pragma once

#include "strands/StrandSet.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran::test {

// One clump of a level-of-detail fixture: its strands run straight up from base (height 0.1)
// at the offsets (+s, 0, +s), (-s, 0, -s), (+s, 0, -s), (-s, 0, +s) in turn, s the spread, so a
// multiple of 4 of them has its mean on the base line and the spread s exactly.
struct LodClumpSpec {
    uint32_t strands = 8;
    uint32_t points = 4;
    float spread = 0.0f;
    float width = 0.001f;
    Vec3f base;
};

// The clumps' strands in order (ids 1000 + index, roots on face index mod 2), one width per
// point, and with channel the per-strand "clumpId" holding each strand's clump index.
std::shared_ptr<StrandSet> lodClumpStrands(const std::vector<LodClumpSpec>& clumps,
                                           bool channel = true);

// 1,000 clumps of 60 to 419 strands (every 7th of 3) of 4 to 11 points on a 32 x 32 grid of
// pitch 0.05, spreads 0.001 to 0.02, widths 0.0002 to 0.002: 205,562 strands.
std::shared_ptr<StrandSet> thousandClumps(bool channel = true);

// A copy of the set sharing its arrays: a new object with the same content.
std::shared_ptr<StrandSet> sameContent(const StrandSet& strands);

} // namespace velloran::test
