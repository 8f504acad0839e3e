#include "operators/braid/BraidWeave.h"

#include "operatorFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

TEST(BraidWeave, WeavesEachStylesOwnSectionCount) {
    struct Case {
        BraidStyle style;
        int64_t requested;
        int32_t sections;
    };
    const Case cases[] = {
        {BraidStyle::three, 0, 3},    {BraidStyle::cornrow, 0, 3},  {BraidStyle::rope, 0, 2},
        {BraidStyle::three, 1, 2},    {BraidStyle::rope, 5, 5},     {BraidStyle::three, 9, 8},
        {BraidStyle::fishtail, 5, 2}, {BraidStyle::fishtail, 0, 2}, {BraidStyle::rope, -3, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(braidSections(c.style, c.requested), c.sections)
            << static_cast<int>(c.style) << " asked for " << c.requested;
}

TEST(BraidWeave, ParsesTheFourStylesExactly) {
    EXPECT_EQ(parseBraidStyle("three"), BraidStyle::three);
    EXPECT_EQ(parseBraidStyle("fishtail"), BraidStyle::fishtail);
    EXPECT_EQ(parseBraidStyle("rope"), BraidStyle::rope);
    EXPECT_EQ(parseBraidStyle("cornrow"), BraidStyle::cornrow);
    for (const char* text : {"Three", "", "plait"})
        EXPECT_EQ(optest::thrownMessage([&] { parseBraidStyle(text); }),
                  "Braid: style must be three, fishtail, rope or cornrow")
            << text;
}

TEST(BraidWeave, PlacesTheLobesOfEachStyle) {
    // Eight rope plies run around one circle 0.66 braid widths across.
    for (int32_t a = 0; a < 8; ++a)
        for (const float angle : {0.0f, 0.7f, 2.9f}) {
            const LobeOffset ply = lobeCenter(BraidStyle::rope, a, 8, angle, 1.0f);
            EXPECT_NEAR(std::hypot(ply.lateral, ply.depth), 0.66f, 1e-6f) << a << ", " << angle;
        }
    // Dutch mirrors a three-strand braid's depths and leaves its sides; a cornrow ignores it and
    // never dips below its path.
    for (int32_t a = 0; a < 3; ++a)
        for (float angle = 0.0f; angle < 6.3f; angle += 0.37f) {
            const LobeOffset over = lobeCenter(BraidStyle::three, a, 3, angle, 1.0f);
            const LobeOffset under = lobeCenter(BraidStyle::three, a, 3, angle, -1.0f);
            EXPECT_EQ(under.lateral, over.lateral);
            EXPECT_EQ(under.depth, -over.depth);
            const LobeOffset row = lobeCenter(BraidStyle::cornrow, a, 3, angle, 1.0f);
            const LobeOffset dutchRow = lobeCenter(BraidStyle::cornrow, a, 3, angle, -1.0f);
            EXPECT_EQ(dutchRow.depth, row.depth);
            EXPECT_GE(row.depth, 0.0f);
        }
    // A fishtail's two sections keep to their own sides.
    for (float angle = 0.0f; angle < 6.3f; angle += 0.41f) {
        EXPECT_LT(lobeCenter(BraidStyle::fishtail, 0, 2, angle, 1.0f).lateral, 0.0f);
        EXPECT_GT(lobeCenter(BraidStyle::fishtail, 1, 2, angle, 1.0f).lateral, 0.0f);
    }
}

TEST(BraidWeave, ScalesTheLobePlaceByWidthAndDepth) {
    BraidWeave weave;
    weave.style = BraidStyle::three;
    weave.depth = 0.5f;
    const LobeOffset centre = lobeCenter(BraidStyle::three, 1, 3, 0.0f, 1.0f);
    const Vec3f p = weave.lobePoint(1, 0.2f, 0.1f, 0.0f, 2.0f);
    EXPECT_FLOAT_EQ(p.x, (centre.lateral + 0.2f) * 2.0f);
    EXPECT_FLOAT_EQ(p.y, (centre.depth + 0.1f) * 0.5f * 2.0f);
    EXPECT_EQ(p.z, 0.0f);
    // A cornrow's strands keep to the outer half of their lobe, flattened.
    weave.style = BraidStyle::cornrow;
    weave.depth = 1.0f;
    const LobeOffset row = lobeCenter(BraidStyle::cornrow, 0, 3, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(weave.lobePoint(0, 0.0f, -0.5f, 0.0f, 1.0f).y, row.depth + 0.3f);
    // A section twist of half a turn per repeat turns the place by pi at one repeat.
    weave.style = BraidStyle::three;
    weave.sectionTwist = 0.5f;
    const Vec3f turned = weave.lobePoint(0, 0.2f, 0.0f, 1.0f, 1.0f);
    const LobeOffset at = lobeCenter(BraidStyle::three, 0, 3, 6.2831855f, 1.0f);
    EXPECT_NEAR(turned.x, at.lateral - 0.2f, 1e-6f);
}

} // namespace
} // namespace velloran
