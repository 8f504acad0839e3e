/*
 * Blends two frames of guides by a fraction and checks what happens where the frames don't match.
 * guidesAt makes both frames, with `y` setting the height of each tip and the last wetness of the
 * first guide.
 */
#include "session/lerpGuides.h"

#include "guides/GuideSet.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

std::shared_ptr<const GuideSet> guidesAt(float y, std::size_t count = 2) {
    auto guides = std::make_shared<GuideSet>();
    for (std::size_t g = 0; g < count; ++g)
        guides->addGuide(g + 1, {{0, 0, 0}, {0, y, 1}});
    guides->guides[0].pointAttributes["wetness"] = {0.0f, y};
    return guides;
}

TEST(LerpGuides, BlendsPointsAndWetness) {
    // A quarter of the way from 0 to 1 gives 0.25, for the tip and the wetness alike.
    const auto blended = lerpGuides(guidesAt(0.0f), guidesAt(1.0f), 0.25f);
    EXPECT_EQ(blended->guides[1].points[1], (Vec3f{0, 0.25f, 1}));
    EXPECT_EQ(blended->guides[0].pointAttributes.at("wetness"), (std::vector<float>{0, 0.25f}));
}

TEST(LerpGuides, KeepsTheEarlierFrameWhereShapesDiffer) {
    const auto a = guidesAt(0.0f);
    // When the guide counts differ or the later frame is null, the earlier pointer itself comes
    // back, not a copy.
    EXPECT_EQ(lerpGuides(a, guidesAt(1.0f, 3), 0.5f), a);
    EXPECT_EQ(lerpGuides(a, nullptr, 0.5f), a);
    EXPECT_EQ(lerpGuides(nullptr, a, 0.5f), nullptr);

    auto longer = std::make_shared<GuideSet>(*guidesAt(1.0f));
    longer->guides[0].points.push_back({0, 2, 2});
    longer->guides[1].pointAttributes["wetness"] = {1.0f, 1.0f};
    // Mismatches are settled guide by guide: guide 0 has 2 points against 3 and keeps its earlier
    // ones, while guide 1 still blends to 0.5. Its wetness exists only in the later frame, so it
    // is dropped.
    const auto blended = lerpGuides(a, longer, 0.5f);
    EXPECT_EQ(blended->guides[0].points, a->guides[0].points);
    EXPECT_EQ(blended->guides[1].points[1], (Vec3f{0, 0.5f, 1}));
    EXPECT_EQ(blended->guides[1].pointAttributes.count("wetness"), 0u);
}

} // namespace
} // namespace velloran
