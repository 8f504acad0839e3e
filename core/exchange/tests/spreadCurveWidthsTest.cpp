/*
 * Checks how curve widths are spread to one value per point. One test reads the same two values
 * under three scopes; the other asks varyingWidthCount for the number of varying values and checks
 * that widths fitting no layout are rejected.
 */
#include "exchange/spreadCurveWidths.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

using abc::CurveBasis;
using abc::CurvePeriodicity;
using abc::CurveType;
using abc::GeometryScope;

TEST(spreadCurveWidths, TheDeclaredScopeDecidesBetweenCountsThatBothFit) {
    // Two Bezier curves of 4 and 0 points: two values fit one per curve and one per segment end.
    const std::vector<int32_t> counts{4, 0};
    const CurveWidthLayout layout{
        counts, 4, 4, CurveType::Cubic, CurvePeriodicity::NonPeriodic, CurveBasis::Bezier};
    const struct {
        GeometryScope scope;
        std::vector<float> perPoint;
    } cases[] = {
        {GeometryScope::Varying, {0, 1, 2, 3}},
        {GeometryScope::Uniform, {0, 0, 0, 0}},
        {GeometryScope::Vertex, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.scope));
        // Varying puts 0 and 3 at the ends of the single segment and fills in 1 and 2 between
        // them. Uniform gives the first curve's 0 to its four points, and the 3 of the empty curve
        // lands nowhere. Vertex would need four values, so two are read as one per curve.
        std::vector<float> widths{0, 3};
        EXPECT_TRUE(spreadCurveWidths(widths, c.scope, layout));
        EXPECT_EQ(widths, c.perPoint);
    }
}

TEST(spreadCurveWidths, CurvesWithoutSegmentsHaveNoVaryingCount) {
    // Seven Bezier points make (7 - 4) / 3 + 1 = 2 segments with 3 ends. A linear curve has an end
    // at each point, and -1 means that no varying count exists.
    const struct {
        CurveType type;
        CurveBasis basis;
        int64_t count;
    } cases[] = {
        {CurveType::VariableOrder, CurveBasis::Bezier, -1},
        {CurveType::Cubic, CurveBasis::None, -1},
        {CurveType::Linear, CurveBasis::None, 7},
        {CurveType::Cubic, CurveBasis::Bezier, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + static_cast<int>(c.basis));
        EXPECT_EQ(varyingWidthCount(7, c.type, CurvePeriodicity::NonPeriodic, c.basis), c.count);
    }
    const std::vector<int32_t> counts{7};
    std::vector<float> widths{1, 2, 3};
    EXPECT_FALSE(spreadCurveWidths(
        widths, GeometryScope::Varying,
        {counts, 7, 7, CurveType::Cubic, CurvePeriodicity::NonPeriodic, CurveBasis::None}));
    // A failed call empties the vector instead of leaving the three old values in it.
    EXPECT_EQ(widths, std::vector<float>{});
}

} // namespace
} // namespace velloran
