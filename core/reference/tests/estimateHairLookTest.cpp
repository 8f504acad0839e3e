/*
 * Runs estimateHairLook on synthetic photos of one flat hair colour over a flat backdrop and
 * checks exposure, colour gains, tint handling and the root-to-tip gradient. photoView builds the
 * photo and its matte together, so the true hair colour and pixel count are known beforehand. The
 * tests switch off exposure or white balance where the two would mix in the gains. A view without
 * hair must leave the record at its defaults.
 */
#include "reference/estimateHairLook.h"

#include "referenceScene.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velloran {
namespace {

// A flat view whose photo is `hair` inside the matte's centre square and `backdrop` outside.
PreparedView photoView(const ReferenceLook::Rgb& hair, const ReferenceLook::Rgb& backdrop) {
    PreparedView view = testkit::flatView(0.0f);
    view.image = zeroImage(100, 100, 3);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // The hair square covers columns and rows 20 to 79, 60 x 60 pixels. The estimate
            // samples 58 x 58 of them, so the outermost ring of the square is left out.
            const bool inside = x >= 20 && x < 80 && y >= 20 && y < 80;
            const std::size_t p = static_cast<std::size_t>(y * 100 + x);
            view.matte.pixels[p] = inside ? 1.0f : 0.0f;
            for (std::size_t c = 0; c < 3; ++c)
                view.image.pixels[3 * p + c] = inside ? hair[c] : backdrop[c];
        }
    return view;
}

TEST(estimateHairLook, NoHairPixelLeavesTheRecordAsCreated) {
    const std::vector<PreparedView> views{testkit::flatView(0.0f)};
    const ReferenceLook look = estimateHairLook(views, {}, {});
    EXPECT_FALSE(look.valid);
    EXPECT_EQ(look.samples, 0);
    EXPECT_EQ(look.exposure, 1.0f);
    EXPECT_EQ(look.tipColor, (ReferenceLook::Rgb{0.55f, 0.42f, 0.28f}));
}

TEST(estimateHairLook, ExposureBrightensUpToFourTimesAndNeverDarkens) {
    GuidesFromReferenceOptions options;
    // Without white balance the gains hold the exposure alone, which is what lets gains[0] be
    // compared with it below.
    options.whiteBalance = 0;
    struct Case {
        float grey;
        float low, high;
    };
    // Grey 0.05 is about 0.004 in linear colour and would need far more than the limit, so it gets
    // exactly 4. Grey 0.6, about 0.32 linear, lands between the limits, and white stays at 1.
    for (const Case c : {Case{0.05f, 4.0f, 4.0f}, Case{0.6f, 2.0f, 3.5f}, Case{1.0f, 1.0f, 1.0f}}) {
        const std::vector<PreparedView> views{
            photoView({c.grey, c.grey, c.grey}, {c.grey, c.grey, c.grey})};
        const ReferenceLook look = estimateHairLook(views, {}, options);
        EXPECT_TRUE(look.valid);
        EXPECT_EQ(look.samples, 58 * 58);
        EXPECT_GE(look.exposure, c.low) << c.grey;
        EXPECT_LE(look.exposure, c.high) << c.grey;
        EXPECT_FLOAT_EQ(look.gains[0], look.exposure);
    }
}

TEST(estimateHairLook, AStrongTintStaysUnbalancedAndABluishColourTurnsGrey) {
    GuidesFromReferenceOptions options;
    options.normalizeExposure = false;
    const std::vector<PreparedView> views{photoView({0.3f, 0.4f, 0.8f}, {0.2f, 0.2f, 0.2f})};
    const ReferenceLook look = estimateHairLook(views, {}, options);
    // The brightest hair is strongly blue (max over min above 1.6): no white balance, then the
    // bluish colour is neutralised.
    EXPECT_FLOAT_EQ(look.color[0], look.color[1]);
    EXPECT_FLOAT_EQ(look.color[1], look.color[2]);
    // The neutralising shows up in the gains: red is raised relative to blue until the three
    // channels of the colour agree.
    EXPECT_GT(look.gains[0], look.gains[2]);
    EXPECT_NEAR(look.contrast, 0.0f, 1e-4f);
}

TEST(estimateHairLook, WhiteBalanceFromTheBrightestHairUnlessStronglyTinted) {
    GuidesFromReferenceOptions options;
    options.normalizeExposure = false;
    struct Case {
        ReferenceLook::Rgb hair;
        bool balanced;
    };
    // A warm tint of max over min 1.5 in linear colour is balanced away; one of 4 is kept.
    for (const Case c : {Case{{0.62f, 0.55f, 0.52f}, true}, Case{{0.8f, 0.5f, 0.4f}, false}}) {
        const std::vector<PreparedView> views{photoView(c.hair, {0.2f, 0.2f, 0.2f})};
        const ReferenceLook look = estimateHairLook(views, {}, options);
        // Equal red and blue gains mean the tint was left alone. The strong case here is warm, so
        // it does not get the neutralising that the blue hair above gets.
        EXPECT_EQ(look.gains[0] == look.gains[2], !c.balanced) << c.hair[0];
        if (c.balanced) {
            EXPECT_NEAR(look.color[0], look.color[2], 1e-5f);
        }
    }
}

TEST(estimateHairLook, EvenGuidesHaveNoTipGradient) {
    const std::vector<PreparedView> views{photoView({0.5f, 0.35f, 0.2f}, {0.1f, 0.1f, 0.1f})};
    ReferenceGuide guide;
    // The eight points run from x = -0.25 to 0.24 at y = 0. The hair has one colour along them, so
    // root and end must agree, and with no gradient tipColor keeps its default.
    for (int i = 0; i < 8; ++i)
        guide.points.push_back({-0.25f + 0.07f * static_cast<float>(i), 0.0f, 0.0f});
    const ReferenceLook look = estimateHairLook(views, {guide}, {});
    EXPECT_GT(look.rootColor[0], 0.0f);
    EXPECT_FLOAT_EQ(look.rootColor[0], look.endColor[0]);
    EXPECT_EQ(look.tipStrength, 0.0f);
    EXPECT_EQ(look.tipColor, (ReferenceLook::Rgb{0.55f, 0.42f, 0.28f}));
    EXPECT_GE(look.melanin, 0.0f);
    EXPECT_LE(look.melanin, 1.0f);
}

} // namespace
} // namespace velloran
