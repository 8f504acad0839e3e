#pragma once

#include "exchange/alembic/CurveType.h"
#include "exchange/alembic/GeometryScope.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velloran {

// The curves that widths are spread over: the counts of the curves read, the positions they
// use and the sample's curve type.
struct CurveWidthLayout {
    std::span<const int32_t> counts;
    uint64_t vertexCount = 0;
    std::size_t positionCount = 0;
    abc::CurveType type = abc::CurveType::Linear;
    abc::CurvePeriodicity wrap = abc::CurvePeriodicity::NonPeriodic;
    abc::CurveBasis basis = abc::CurveBasis::Bezier;
};

// The varying-scope value count of one curve of `points` control points (one per segment end,
// the last dropped on a periodic curve); -1 where the type or basis gives no segments
// (variable order, a cubic without basis).
int64_t varyingWidthCount(int64_t points, abc::CurveType type, abc::CurvePeriodicity wrap,
                          abc::CurveBasis basis);

// Spreads the widths to one per used point as their count fits a scope: one per position, one
// for all, one per curve, or varying (the segment ends' values interpolated linearly by each
// point's share of the curve's parameter). The declared scope wins where counts fit several.
// None at all stay none. Returns false, the widths emptied, when the count fits no scope.
bool spreadCurveWidths(std::vector<float>& widths, abc::GeometryScope scope,
                       const CurveWidthLayout& layout);

} // namespace velloran
