/*
 * Runs checkCurvesSample over a table of vertex counts and point totals, comparing either the
 * returned pair or the exact text of the AlembicError.
 */
#include "exchange/checkCurvesSample.h"

#include "exchange/AlembicError.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(CheckCurvesSample, CountsCurvesAndUsedPointsOrSaysWhatIsWrong) {
    const std::vector<Vec3f> five(5);
    struct Case {
        std::vector<int32_t> counts;
        std::size_t positions;
        uint64_t curves;
        uint64_t points;
        const char* message;
    };
    // Curves may use fewer points than the sample holds: {2, 0, 1} takes 3 of 5, and its empty
    // curve still counts as a curve. In {2, -1, 9} the negative count is reported, not the
    // mismatch of the total.
    const Case cases[] = {
        {{2, 3}, 5, 2, 5, nullptr},
        {{2, 0, 1}, 5, 3, 3, nullptr},
        {{}, 5, 0, 0, nullptr},
        {{}, 0, 0, 0, nullptr},
        {{2, -1, 9}, 5, 0, 0, "/hair/hairShape: curve 1 has a negative vertex count"},
        {{4, 3},
         5,
         0,
         0,
         "/hair/hairShape: the vertex counts add up to 7 points but the sample holds 5"},
    };
    for (const Case& c : cases) {
        const std::vector<Vec3f> positions(five.begin(),
                                           five.begin() + static_cast<std::ptrdiff_t>(c.positions));
        if (c.message != nullptr) {
            try {
                checkCurvesSample(positions, c.counts, "/hair/hairShape");
                // Without this line a call that returns normally would pass, since the message is
                // compared only in the catch block.
                ADD_FAILURE() << "nothing thrown for " << c.message;
            } catch (const AlembicError& error) {
                EXPECT_STREQ(error.what(), c.message);
            }
            continue;
        }
        const auto [curves, points] = checkCurvesSample(positions, c.counts, "/hair/hairShape");
        EXPECT_EQ(curves, c.curves);
        EXPECT_EQ(points, c.points);
    }
}

} // namespace
} // namespace velloran
