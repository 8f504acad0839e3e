#pragma once

#include "images/BrushFalloff.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <set>
#include <utility>

namespace velloran {

class ScalpMesh;
struct BrushParams;
struct PartSet;

// The part points (part index, point index) and the parts one part dab moved.
struct PartTouched {
    std::set<std::pair<uint64_t, uint64_t>> points;
    std::set<uint64_t> parts;
};

// One dab of the brush's mode on the part lines: erase removes parts with a point of weight
// times strength 0.5 or more; cut drops such points, splitting parts into pieces of 2 or more
// points (further pieces named uniquely after the part); comb, smooth, straighten and attract
// move points, which stay on the scalp. Returns the parts removed, cut, or moved; other modes
// 0. The moving modes weigh points in skip 0 and fill touched (may be null).
int64_t partDab(PartSet& parts, const ScalpMesh& scalp, const BrushParams& brush,
                const Vec3f& centre, const Vec3f& step, const BrushWeightCallback& weight,
                const PartTouched* skip, PartTouched* touched);

} // namespace velloran
