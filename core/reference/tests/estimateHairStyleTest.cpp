/*
 * Checks how per-view measurements are combined into the style part of a ReferenceLook. Curl is
 * tested on hand-filled measurements, so the expected medians and unit conversions can be worked
 * out directly. Clumping and strays are tested on prepared stripe views, where the same views are
 * judged once as short and once as long hair.
 */
#include "reference/estimateHairStyle.h"

#include "reference/prepareReferenceViews.h"
#include "referenceScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

PreparedView curlyView(float fraction, float amplitude, float period) {
    PreparedView view = testkit::flatView();
    view.medianDepth = 10.0f;
    // The period comes before the amplitude here, the reverse of the parameter order. The leading
    // 10 is the traced count, enough for the view to be used.
    view.curl = {10, fraction, period, amplitude};
    return view;
}

TEST(estimateCurlStyle, MediansOverTheViewsThatTracedEnough) {
    const float a80 = 80.0f * 3.14159265f / 180.0f;
    std::vector<PreparedView> views{curlyView(0.5f, a80, 20.0f), curlyView(0.5f, a80, 20.0f),
                                    curlyView(0.9f, 0.0f, 0.0f)};
    views[2].curl.traced = 4; // too few to count
    ReferenceLook look;
    estimateCurlStyle(views, 1.0f, 1.0f, 0.0f, look);
    EXPECT_FLOAT_EQ(look.curlFraction, 0.5f);
    EXPECT_NEAR(look.curlAngle, 80.0f, 1e-3f);
    EXPECT_TRUE(look.curly);
    // 20 * 10 / 1000 = 0.2, so the expected frequency is 5.
    const float p = 20.0f * 10.0f / 1000.0f; // the period in scene units
    EXPECT_FLOAT_EQ(look.curlFrequency, 1.0f / p);
    // The angle is limited to 1.2 radians before the tangent, which grows without bound towards 90
    // degrees, while curlAngle still reports the full 80. The amplitude comes to about 0.33.
    EXPECT_NEAR(look.curlAmplitude, p * 4.0f * std::tan(1.2f) / (2.0f * 3.14159265f), 1e-6f);

    ReferenceLook shortHair; // S / 7 above the length option
    // 1 / 7 is about 0.143, above 0.1, so the hair is too short to be curly. An option of 0 sets
    // no limit, or the first call would fail the same way.
    estimateCurlStyle(views, 1.0f, 1.0f, 0.1f, shortHair);
    EXPECT_FALSE(shortHair.curly);
    ReferenceLook none;
    estimateCurlStyle({views[2]}, 1.0f, 1.0f, 0.0f, none);
    EXPECT_EQ(none.curlFraction, 0.0f);
    EXPECT_FALSE(none.curly);
}

TEST(estimateHairStyle, ShortHairIsNeverClumpedNorMisaligned) {
    GuidesFromReferenceOptions options;
    options.analysis.levels = 1;
    const ScalpMesh scalp = testkit::sphereCap();
    const auto views = prepareReferenceViews(scalp, testkit::threeStripeViews(), options, 2.0f);
    ReferenceLook look;
    estimateHairStyle(views, 0.2, true, look);
    EXPECT_FALSE(look.clumped);
    EXPECT_EQ(look.misalignedAmount, 0.0f);
    // Shows that the flags above come from the short-hair argument and not from views that
    // measured nothing.
    EXPECT_GT(look.clumpContrast + look.strayRatio, 0.0f); // the views were measured
    ReferenceLook longHair;
    estimateHairStyle(views, 0.2, false, longHair);
    EXPECT_TRUE(longHair.clumped);

    ReferenceLook ownFields; // views without a smoothed field say nothing
    std::vector<PreparedView> bare = views;
    for (PreparedView& view : bare)
        view.smoothField.reset();
    estimateHairStyle(bare, 0.2, false, ownFields);
    EXPECT_EQ(ownFields.clumpContrast, 0.0f);
    EXPECT_EQ(ownFields.strayRatio, 0.0f);
}

} // namespace
} // namespace velloran
