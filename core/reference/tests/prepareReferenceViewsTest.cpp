/*
 * Follows reference views through their preparation: the choice of a crop, the reduction to a
 * working grid, the matte, the orientation field and the scaled camera. Photos and masks are
 * generated with a known hair box, so crop edges and matte values can be computed by hand. Other
 * tests supply a ready field, paint mask strokes or leave out required inputs.
 */
#include "reference/prepareReferenceViews.h"

#include "referenceScene.h"
#include "thrownMessage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velloran {
namespace {

using testkit::thrownMessage;

ScalpMesh& capScalp() {
    // The tests share one mesh through a mutable reference, so a change made by one would reach
    // those that run later.
    static ScalpMesh scalp = testkit::sphereCap();
    return scalp;
}

// A grey 1600 x 1200 photo of the cap with a half-size mask whose hair covers the photo box
// [100, 100 + w) x [100, 100 + h).
ReferenceView maskedPhoto(int w, int h) {
    ReferenceView view;
    view.camera = testkit::lookAt({0.0f, 1.0f, 4.0f}, {0.0f, 0.6f, 0.0f}, 1500.0, 1600, 1200);
    view.image = zeroImage(1600, 1200, 3);
    std::fill(view.image.pixels.begin(), view.image.pixels.end(), 0.4f);
    view.mask = zeroImage(800, 600, 1);
    // One mask pixel spans two photo pixels, so the box starts at 50 and its size is halved. The
    // limits keep a box larger than the photo inside the mask.
    for (int y = 50; y < std::min(600, 50 + h / 2); ++y)
        for (int x = 50; x < std::min(800, 50 + w / 2); ++x)
            view.mask.pixels[static_cast<std::size_t>(y * 800 + x)] = 1.0f;
    return view;
}

GuidesFromReferenceOptions quickOptions() {
    GuidesFromReferenceOptions options;
    // One level and eight orientations suffice because the tests using these options check sizes,
    // crops and mattes, not the quality of the field.
    options.analysis.levels = 1;
    options.analysis.orientations = 8;
    return options;
}

TEST(prepareReferenceViews, ALargeCropWorksOnAReducedGrid) {
    // The hair box 818 x 518 grown by 5% of 818 on every side: the crop (59, 59, 900, 600).
    const auto prepared =
        prepareReferenceViews(capScalp(), {maskedPhoto(818, 518)}, quickOptions(), 2.0f);
    ASSERT_EQ(prepared.size(), 1u);
    const PreparedView& view = prepared.front();
    // 5% of 818 is 40.9, and the edges round outward: 100 - 40.9 = 59.1 becomes 59, and 918 + 40.9
    // = 958.9 becomes 959, which gives the width of 900.
    EXPECT_EQ(view.crop.x, 59);
    EXPECT_EQ(view.crop.y, 59);
    EXPECT_EQ(view.crop.width, 900);
    EXPECT_EQ(view.crop.height, 600);
    // Both sides shrink by the same factor, 636 / 900 = 424 / 600, and the camera's image size
    // follows the grid.
    EXPECT_EQ(view.width, 636);
    EXPECT_EQ(view.height, 424);
    EXPECT_EQ(view.camera.imageWidth, 636.0);
    // The half-size mask was stretched to the photo before the crop: hair from photo pixel 100.
    const float scale = 636.0f / 900.0f;
    // Photo x becomes (x - 59) * scale: the hair edge at 100 falls near 29, so 110 at 36 is hair
    // and 90 at about 22 is not.
    EXPECT_EQ(view.matte.pixels[view.pixelIndex((110.0f - 59.0f) * scale, 300.0f * scale)], 1.0f);
    EXPECT_EQ(view.matte.pixels[view.pixelIndex((90.0f - 59.0f) * scale, 300.0f * scale)], 0.0f);
    EXPECT_EQ(view.depthTolerance, 0.02f);
    ASSERT_TRUE(view.smoothField);
}

TEST(prepareReferenceViews, CropsThatSaveTooLittleOrAreTooSmallAreNotMade) {
    // Side 1560 fills the mask to its border; grown by 5%, the box would still cover about 96% of
    // the photo. Side 6 gives a hair box of just 6 x 4 photo pixels.
    for (const int side : {1560, 6}) {
        GuidesFromReferenceOptions options = quickOptions();
        options.maxImageSize = 64;
        const auto prepared =
            prepareReferenceViews(capScalp(), {maskedPhoto(side, side * 3 / 4)}, options, 2.0f);
        const CropRect& crop = prepared.front().crop;
        // Without a crop the rectangle is the full photo, and the grid comes from maxImageSize:
        // 1600 x 1200 becomes 64 x 48.
        EXPECT_EQ(crop.x, 0) << side;
        EXPECT_EQ(crop.y, 0);
        EXPECT_EQ(crop.width, 1600);
        EXPECT_EQ(crop.height, 1200);
        EXPECT_EQ(prepared.front().width, 64);
        EXPECT_EQ(prepared.front().height, 48);
    }
}

TEST(prepareReferenceViews, AnOwnFieldSetsTheSizeAndSkipsTheAnalysis) {
    ReferenceView view;
    view.camera = testkit::lookAt({0.0f, 1.0f, 4.0f}, {0.0f, 0.6f, 0.0f}, 100.0, 200, 100);
    const auto field = std::make_shared<const OrientationField>(zeroOrientationField(100, 50));
    view.field = field;
    GuidesFromReferenceOptions options;
    // The limit of 20 must have no effect, since the supplied field already fixes the grid at 100
    // x 50.
    options.maxImageSize = 20;
    const PreparedView prepared = prepareReferenceViews(capScalp(), {view}, options, 2.0f).front();
    EXPECT_EQ(prepared.width, 100);
    EXPECT_EQ(prepared.height, 50);
    // The camera is described for 200 x 100 pixels, so its focal length halves with the grid.
    EXPECT_EQ(prepared.camera.focalPx, 50.0);
    // The same object is expected, not a copy. With the analysis skipped, the smooth field and the
    // curl paths stay empty.
    EXPECT_EQ(prepared.field, field);
    EXPECT_FALSE(prepared.smoothField);
    EXPECT_EQ(prepared.curl.traced, 0);
    EXPECT_EQ(prepared.crop.width, 0);
    // A matte of the grid's size exists even though the view has neither image nor mask.
    EXPECT_EQ(prepared.matte.pixels.size(), 100u * 50u);
    EXPECT_GT(prepared.medianDepth, 0.0f);
    EXPECT_TRUE(std::count(prepared.scalpCover.begin(), prepared.scalpCover.end(), 1) > 0);
}

TEST(prepareReferenceViews, BackdropStrokesWinOverHairStrokesThroughTheRefinement) {
    ReferenceView view = testkit::threeStripeViews(160, 120).front();
    // Both strokes share a centre. The hair stroke has radius 6 and the backdrop stroke radius 3,
    // so (80, 20) lies in both and must end as backdrop, while (85, 20), five pixels away, lies in
    // the hair stroke alone.
    view.maskStrokes = {{{{80.0f, 20.0f}}, 6.0f, true}, {{{80.0f, 20.0f}}, 3.0f, false}};
    GuidesFromReferenceOptions options = quickOptions();
    options.cropToScalp = false;
    options.refineMatte = 1;
    const PreparedView prepared = prepareReferenceViews(capScalp(), {view}, options, 2.0f).front();
    EXPECT_EQ(prepared.matte.pixels[prepared.pixelIndex(80.0f, 20.0f)], 0.0f);
    EXPECT_EQ(prepared.matte.pixels[prepared.pixelIndex(85.0f, 20.0f)], 1.0f);
}

TEST(prepareReferenceViews, ViewsWithoutWhatTheyNeedAreRefused) {
    // An empty list of views is valid and gives an empty result; the exceptions below concern
    // views that lack inputs.
    EXPECT_TRUE(prepareReferenceViews(capScalp(), {}, {}, 2.0f).empty());
    ReferenceView nothing;
    EXPECT_EQ(thrownMessage<std::invalid_argument>(
                  [&] { prepareReferenceViews(capScalp(), {nothing}, {}, 2.0f); }),
              "guidesFromReference: a view has no image, mask or field");
    // A mask tells where hair is but not which way it runs, so it cannot replace the image when no
    // field is given.
    ReferenceView maskOnly;
    maskOnly.camera = testkit::lookAt({0.0f, 1.0f, 4.0f}, {0.0f, 0.6f, 0.0f}, 100.0, 40, 30);
    maskOnly.mask = zeroImage(40, 30, 1);
    EXPECT_EQ(thrownMessage<std::invalid_argument>(
                  [&] { prepareReferenceViews(capScalp(), {maskOnly}, {}, 2.0f); }),
              "guidesFromReference: a view without a field needs an image");
}

} // namespace
} // namespace velloran
