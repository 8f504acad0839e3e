/*
 * Checks the preview of one view: its crop, its matte and the short line segments that show the
 * orientation on the photo. The first test draws vertical stripes so that position, length and
 * direction of each segment are known. The second covers a view with nothing but its own field,
 * then a scalp without triangles.
 */
#include "reference/previewReferenceView.h"

#include "referenceScene.h"
#include "thrownMessage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

TEST(previewReferenceView, SegmentsOnALatticeOverTheCroppedMatte) {
    // Vertical stripes over a 1600 x 1200 photo; the mask's hair box 872 x 632 from (100, 100)
    // grown by 5% of 872 gives the crop (56, 56, 960, 720).
    ReferenceView view;
    view.camera = testkit::lookAt({0.0f, 1.0f, 4.0f}, {0.0f, 0.6f, 0.0f}, 1500.0, 1600, 1200);
    view.image = zeroImage(1600, 1200, 3);
    for (std::size_t p = 0; p < 1600u * 1200u; ++p)
        for (std::size_t c = 0; c < 3; ++c)
            view.image.pixels[3 * p + c] = (p % 1600) % 12 < 6 ? 0.2f : 0.8f;
    view.mask = zeroImage(1600, 1200, 1);
    for (int y = 100; y < 732; ++y)
        for (int x = 100; x < 972; ++x)
            view.mask.pixels[static_cast<std::size_t>(y * 1600 + x)] = 1.0f;
    GuidesFromReferenceOptions options;
    options.analysis.levels = 2;
    const ScalpMesh scalp = testkit::sphereCap();
    const ReferenceViewPreview preview = previewReferenceView(scalp, view, options, 0.0f);
    // 5% of 872 is 43.6: 56.4 rounds down to 56 and 1015.6 up to 1016, which makes the width 960.
    EXPECT_EQ(preview.crop.x, 56);
    EXPECT_EQ(preview.crop.y, 56);
    EXPECT_EQ(preview.crop.width, 960);
    EXPECT_EQ(preview.crop.height, 720);
    // The matte has the working grid's size, 0.6 of the crop on both sides, while the segments
    // below are in photo pixels.
    EXPECT_EQ(preview.matte.width, 576);
    EXPECT_EQ(preview.matte.height, 432);
    ASSERT_FALSE(preview.segments.empty());
    for (const auto& s : preview.segments) {
        const float mx = (s[0] + s[2]) / 2.0f, my = (s[1] + s[3]) / 2.0f;
        // Midpoints start half a step inside the crop, 56 + 10 = 66, and repeat every 20 pixels.
        EXPECT_NEAR(std::fmod(mx - 66.0f, 20.0f), 0.0f, 1e-3f);
        EXPECT_NEAR(std::fmod(my - 66.0f, 20.0f), 0.0f, 1e-3f);
        // Shorter than the step of 20, so segments in one column do not touch.
        EXPECT_NEAR(std::hypot(s[2] - s[0], s[3] - s[1]), 16.8f, 1e-3f);
        // The lattice columns are 66, 86, 106 and so on, and the hair starts at 100, so 95
        // separates the last column outside from the first inside.
        EXPECT_GT(mx, 95.0f);                             // on the matte
        EXPECT_NEAR(std::fabs(s[3] - s[1]), 16.8f, 0.5f); // along the vertical stripes
    }
}

TEST(previewReferenceView, AnOwnFieldWithoutPhotoGivesOnlyAMatte) {
    ReferenceView view;
    view.camera = testkit::lookAt({0.0f, 1.0f, 4.0f}, {0.0f, 0.6f, 0.0f}, 100.0, 64, 48);
    view.field = std::make_shared<const OrientationField>(zeroOrientationField(64, 48));
    const ScalpMesh scalp = testkit::sphereCap();
    const ReferenceViewPreview preview = previewReferenceView(scalp, view, {}, 0.0f);
    // A zero crop means that none was made. Without a photo there are no segments, but the matte
    // still comes back at the field's size.
    EXPECT_EQ(preview.crop.width, 0);
    EXPECT_EQ(preview.crop.height, 0);
    EXPECT_TRUE(preview.segments.empty());
    EXPECT_EQ(preview.matte.width, 64);
    EXPECT_EQ(preview.matte.pixels.size(), 64u * 48u);

    const ScalpMesh empty;
    // The view was accepted just above, so the exception is due to the empty mesh.
    EXPECT_EQ(testkit::thrownMessage<std::invalid_argument>(
                  [&] { previewReferenceView(empty, view, {}, 0.0f); }),
              "previewReferenceView: the scalp has no triangles");
}

} // namespace
} // namespace velloran
