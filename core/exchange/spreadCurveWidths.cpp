/*
 * Brings curve widths of different scopes to one value per point. spreadCurveWidths recognises the
 * scope by the number of widths and then fills a new array curve by curve. For varying widths,
 * varyingWidthCount serves both to test the total and to step through the values, so the two
 * always agree. The curve counts must not be negative or add up to more than vertexCount, as the
 * output is sized by the latter and filled by the former.
 */
#include "exchange/spreadCurveWidths.h"

#include <algorithm>
#include <array>
#include <utility>

namespace velloran {

namespace {

using abc::GeometryScope;

// Control points from one segment to the next; 0 where the basis has no segments.
int64_t segmentStep(abc::CurveBasis basis) {
    switch (basis) {
    case abc::CurveBasis::Bezier:
        return 3;
    case abc::CurveBasis::BSpline:
    case abc::CurveBasis::CatmullRom:
        return 1;
    case abc::CurveBasis::Hermite:
        return 2;
    // Power segments share no control points, so each one takes four of its own.
    case abc::CurveBasis::Power:
        return 4;
    case abc::CurveBasis::None:
        break;
    }
    return 0;
}

// The sum over the curves, or -1 when one curve has no varying count.
int64_t varyingTotal(const CurveWidthLayout& layout) {
    int64_t total = 0;
    for (const int32_t count : layout.counts) {
        const int64_t m = varyingWidthCount(count, layout.type, layout.wrap, layout.basis);
        // A total of -1 equals no number of widths, so one such curve rules out the varying scope
        // for the whole sample.
        if (m < 0)
            return -1;
        total += m;
    }
    return total;
}

// Point k of n sits at parameter k (m - 1) / (n - 1) over the m segment ends, or k m / n once
// round a periodic curve; integer steps keep the ends' values exact.
void spreadVarying(const float* values, int64_t m, int64_t n, bool periodic, float* out) {
    for (int64_t k = 0; k < n; ++k) {
        // An open curve with m = 3 and n = 5 has span 4: point 1 gives scaled 2, so segment 0 and
        // rest 2, halfway between values 0 and 1. A single point has span 0 and takes the first
        // value.
        const int64_t span = periodic ? n : n - 1;
        const int64_t scaled = span == 0 ? 0 : k * (periodic ? m : m - 1);
        const int64_t segment = span == 0 ? 0 : scaled / span;
        const int64_t rest = span == 0 ? 0 : scaled % span;
        const float a = values[segment];
        // This also covers the last point of an open curve, where segment is m - 1 and a read of
        // the next value would pass the end.
        if (rest == 0) {
            out[k] = a;
            continue;
        }
        // The last stretch of a periodic curve leads back to value 0: with m = 2 and n = 6, point
        // 5 lies 4/6 of the way from value 1 to value 0.
        const float b = values[periodic ? (segment + 1) % m : segment + 1];
        const float t = static_cast<float>(rest) / static_cast<float>(span);
        out[k] = (1.0f - t) * a + t * b;
    }
}

} // namespace

int64_t varyingWidthCount(int64_t points, abc::CurveType type, abc::CurvePeriodicity wrap,
                          abc::CurveBasis basis) {
    if (type == abc::CurveType::VariableOrder)
        return -1;
    if (points <= 0)
        return 0;
    if (type == abc::CurveType::Linear)
        return points;
    const int64_t step = segmentStep(basis);
    if (step == 0)
        return -1;
    // A closed curve has as many segment ends as segments: 6 Bezier points give 6 / 3 = 2.
    if (wrap == abc::CurvePeriodicity::Periodic)
        return std::max<int64_t>(points / step, 1);
    // 7 Bezier points make two segments with three ends, (7 - 4) / 3 + 2 = 3; fewer than 4 points
    // make no segment and get one value.
    return points < 4 ? 1 : (points - 4) / step + 2;
}

bool spreadCurveWidths(std::vector<float>& widths, GeometryScope scope,
                       const CurveWidthLayout& layout) {
    if (widths.empty())
        return true;
    // The order decides when the declared scope does not fit: the first entry with the right count
    // is taken, so vertex goes before constant, uniform and varying.
    const std::array<std::pair<GeometryScope, int64_t>, 4> fits{{
        {GeometryScope::Vertex, static_cast<int64_t>(layout.positionCount)},
        {GeometryScope::Constant, 1},
        {GeometryScope::Uniform, static_cast<int64_t>(layout.counts.size())},
        {GeometryScope::Varying, varyingTotal(layout)},
    }};
    const auto size = static_cast<int64_t>(widths.size());
    const auto declared = std::find_if(fits.begin(), fits.end(), [&](const auto& fit) {
        return fit.first == scope && fit.second == size;
    });
    const auto found = declared != fits.end()
                           ? declared
                           : std::find_if(fits.begin(), fits.end(),
                                          [&](const auto& fit) { return fit.second == size; });
    if (found == fits.end()) {
        widths.clear();
        return false;
    }
    if (found->first == GeometryScope::Vertex)
        return true;
    // A separate array is needed because widths is still read while the points are filled.
    std::vector<float> perPoint(layout.vertexCount);
    // Two cursors move at different rates: point by the curve's control points, value by its
    // varying widths.
    uint64_t point = 0;
    int64_t value = 0;
    for (std::size_t i = 0; i < layout.counts.size(); ++i) {
        const int64_t n = layout.counts[i];
        float* out = perPoint.data() + point;
        if (found->first == GeometryScope::Varying) {
            const int64_t m = varyingWidthCount(n, layout.type, layout.wrap, layout.basis);
            spreadVarying(widths.data() + value, m, n,
                          layout.wrap == abc::CurvePeriodicity::Periodic, out);
            value += m;
        } else {
            std::fill_n(out, n,
                        found->first == GeometryScope::Constant ? widths.front() : widths[i]);
        }
        point += static_cast<uint64_t>(n);
    }
    widths = std::move(perPoint);
    return true;
}

} // namespace velloran
