/*
 * Turns the two kinds of flow hints on a reference view, drawn polylines and a painted direction
 * image, into point samples with a direction. The tests fix the sample spacing, the scaling of
 * arrow coordinates, and when a sample counts as directed.
 */
#include "reference/flowArrowSamples.h"

#include "reference/ReferenceView.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(flowArrowSamples, ASegmentIsSampledAtPixelSpacedMidpoints) {
    ReferenceView view;
    view.flowArrows.push_back({{{1.0f, 2.0f}, {1.0f, 2.0f}, {3.3f, 2.0f}}, false});
    const auto samples = flowArrowSamples(view, 1.0f, 10, 10);
    ASSERT_EQ(samples.size(), 3u); // the first segment has no length
    // A length of 2.3 pixels is cut into 3 equal parts, with one sample in the middle of each: at
    // 1/6, 1/2 and 5/6 of the segment.
    const float expected[3] = {1.0f + 2.3f / 6.0f, 1.0f + 2.3f / 2.0f, 1.0f + 2.3f * 5.0f / 6.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(samples[i].x, expected[i], 1e-5f);
        EXPECT_FLOAT_EQ(samples[i].y, 2.0f);
        EXPECT_FLOAT_EQ(samples[i].dx, 1.0f);
        EXPECT_EQ(samples[i].directed, 0);
    }
    // Scaling comes before the spacing: at scale 2 the segment starts at 2 and is 4.6 long, so it
    // gets 5 samples, the first at 2.46.
    EXPECT_NEAR(flowArrowSamples(view, 2.0f, 10, 10)[0].x, 2.0f + 4.6f / 10.0f, 1e-5f);
}

TEST(flowArrowSamples, PaintedDirectionsNeedFourChannels) {
    ReferenceView view;
    view.directionImage = zeroImage(8, 8, 3);
    std::fill(view.directionImage.pixels.begin(), view.directionImage.pixels.end(), 1.0f);
    EXPECT_TRUE(flowArrowSamples(view, 1.0f, 8, 8).empty());

    // A horizontal painted bar, brighter to the right: directed along +x.
    view.directionImage = zeroImage(16, 16, 4);
    // Opacity selects the painted pixels, not brightness: column 0 is black but opaque and still
    // counts, which gives 2 rows of 16 samples.
    for (int y = 7; y <= 8; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c = 0; c < 4; ++c)
                view.directionImage.pixels[static_cast<std::size_t>((y * 16 + x) * 4 + c)] =
                    c == 3 ? 1.0f : static_cast<float>(x) / 15.0f;
    const auto samples = flowArrowSamples(view, 1.0f, 16, 16);
    ASSERT_EQ(samples.size(), 32u);
    // Samples come row by row, so index 8 is column 8 of row 7, placed at the pixel centre.
    const FlowArrowSample& middle = samples[8];
    EXPECT_FLOAT_EQ(middle.x, 8.5f);
    EXPECT_FLOAT_EQ(middle.y, 7.5f);
    EXPECT_NEAR(middle.dx, 1.0f, 1e-5f);
    EXPECT_EQ(middle.directed, 1);
}

} // namespace
} // namespace velloran
