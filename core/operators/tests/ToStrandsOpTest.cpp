/*
 * Turns guide sets into strands through the ToStrands operator and checks ids, roots, points,
 * widths and channels. Most tests share threeGuides, whose guides differ on purpose in point count
 * and in how they carry "wet", so one set reaches the dropped guide, the short list and the
 * fallback to an attribute. strandsOf runs the operator with only its guides input filled.
 * Resampled values are checked against the library's own resampling helper, so the two have to
 * agree.
 */
#include "operators/ToStrandsOp.h"

#include "guides/GuideSet.h"
#include "operatorFixtures.h"
#include "strands/Polyline.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

using optest::makeOperator;

// Passes a single port value and leaves the operator's second input out, so these tests also show
// that it can run without it.
std::shared_ptr<const StrandSet> strandsOf(Operator& op, std::shared_ptr<const GuideSet> guides) {
    EvalContext context;
    return sharedInput<StrandSet>(op.evaluate(context, {PortValue{std::move(guides)}}));
}

// Three guides: one of 4 points with a short "wet" list and a "tone", one of a single point,
// one of 3 points with a "wet" attribute instead of a list.
std::shared_ptr<GuideSet> threeGuides() {
    auto guides = std::make_shared<GuideSet>();
    // The segments are 1, 1 and 2 long. This unevenness makes even resampling differ from simply
    // picking the guide's own points.
    Guide& first = guides->addGuide(70, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 4, 0}});
    // All writes through first are done before the next addGuide, as adding to the list may move
    // the guides already in it.
    first.root.face = 3;
    first.attributes["tone"] = 0.5f;
    first.pointAttributes["wet"] = {0.1f, 0.2f};
    guides->addGuide(71, {{1, 0, 0}});
    Guide& third = guides->addGuide(72, {{2, 0, 0}, {2, 1, 0}, {2, 1, 1}});
    // The same name as the first guide's list, but as one value for the whole guide. The operator
    // has to merge both kinds into one point channel.
    third.attributes["wet"] = 0.75f;
    return guides;
}

TEST(ToStrandsOp, DeclaresItsParameterTable) {
    optest::expectParamSpecs(
        "ToStrands", {{.name = "segments",
                       .defaultValue = 0LL,
                       .description = "Segments per strand (0: each guide's own points)",
                       .hardMin = 0.0,
                       .hardMax = 256.0,
                       .softMin = 0.0,
                       .softMax = 32.0,
                       .animatable = false},
                      {.name = "width",
                       .defaultValue = 0.005,
                       .description = "Strand width until a Width node sets it",
                       .unit = "width",
                       .hardMin = 0.0,
                       .softMin = 0.0,
                       .softMax = 0.02},
                      {.name = "channels",
                       .defaultValue = true,
                       .description = "Carry the guides' painted maps over as strand channels"}});
    EXPECT_TRUE(makeOperator("ToStrands")->inputRequired(0));
    EXPECT_FALSE(makeOperator("ToStrands")->inputRequired(1));
    EXPECT_FALSE(makeOperator("ToStrands", {{"channels", false}})->inputRequired(0));
}

TEST(ToStrandsOp, GuidesOfTwoOrMorePointsBecomeStrandsWithTheirAttributes) {
    const auto guides = threeGuides();
    const auto strands = strandsOf(*makeOperator("ToStrands"), guides);
    ASSERT_EQ(strands->strandCount(), 2u) << "the one-point guide gives no strand";
    // Ids come from the guide's own id and not from its position, so dropping guide 71 does not
    // shift the id of the strand made from 72.
    EXPECT_EQ(strands->ids.get(),
              (std::vector<uint64_t>{hashCombine(uint64_t{70}, uint64_t{0x7057a2d5}),
                                     hashCombine(uint64_t{72}, uint64_t{0x7057a2d5})}));
    // Writes the mix out by hand. The check above calls hashCombine itself and would follow a
    // change to it, whereas this one fails if the ids of existing strands would change.
    EXPECT_EQ(strands->ids.get()[0],
              hashMix(70 ^ ((70ull << 6) + 0x9e3779b9efa21eeaull + (70ull >> 2))))
        << "the id as written out";
    EXPECT_EQ(strands->roots.get()[0].face, 3);
    EXPECT_EQ(std::vector<Vec3f>(strands->strandPoints(0), strands->strandPoints(0) + 4),
              guides->guides[0].points);
    // One width per point: 4 points from the first guide and 3 from the third.
    EXPECT_EQ(strands->widths.get(), std::vector<float>(7, 0.005f));
    // "wet" is listed as a strand channel because the third guide has it as an attribute, and it
    // exists as a point channel as well.
    EXPECT_EQ(strands->strandChannelNames(), (std::vector<std::string>{"tone", "wet"}));
    // The third guide has no "tone", so its strand reads 0.
    EXPECT_EQ(*strands->strandChannel("tone"), (std::vector<float>{0.5f, 0.0f}));
    EXPECT_EQ(*strands->pointChannel("wet"),
              (std::vector<float>{0.1f, 0.2f, 0.2f, 0.2f, 0.75f, 0.75f, 0.75f}))
        << "a short list repeats its last value; a guide without one reads its attribute";
}

TEST(ToStrandsOp, SegmentsResampleEvenlyAlongTheGuide) {
    const auto guides = threeGuides();
    // Four segments make five points on each strand, whatever the guide had. The first guide is 4
    // long and straight along y, so its points fall at y = 0, 1, 2, 3 and 4, and the one at 3 lies
    // inside its last segment.
    const auto strands = strandsOf(*makeOperator("ToStrands", {{"segments", 4LL}}), guides);
    ASSERT_EQ(strands->strandPointCount(0), 5u);
    ASSERT_EQ(strands->strandPointCount(1), 5u);
    for (uint64_t k = 0; k < 5; ++k)
        EXPECT_NEAR(strands->strandPoints(0)[k].y, static_cast<float>(k), 1e-5f) << k;
    std::vector<float> wet(5);
    // Gets 2 values for 4 points, the same short list the operator has to deal with, so both must
    // extend it in the same way.
    resampleValuesAlong(guides->guides[0].points.data(), 4,
                        guides->guides[0].pointAttributes.at("wet").data(), 2, wet.data(), 5);
    // Strand 0 owns the first five entries of the flat channel.
    EXPECT_EQ(std::vector<float>(strands->pointChannel("wet")->begin(),
                                 strands->pointChannel("wet")->begin() + 5),
              wet);
}

TEST(ToStrandsOp, ChannelsOffAndEmptyOrMissingGuides) {
    const auto bare =
        strandsOf(*makeOperator("ToStrands", {{"channels", false}, {"width", 0.0}}), threeGuides());
    EXPECT_TRUE(bare->strandChannelNames().empty());
    EXPECT_TRUE(bare->pointChannelNames().empty());
    EXPECT_EQ(bare->widths.get(), std::vector<float>(7, 0.0f));
    // No guides is a valid input and gives an empty strand set, while an unfilled port is an
    // error.
    const auto none = strandsOf(*makeOperator("ToStrands"), std::make_shared<GuideSet>());
    EXPECT_EQ(none->strandCount(), 0u);
    EXPECT_TRUE(none->strandChannelNames().empty());
    EXPECT_EQ(optest::thrownMessage([] {
                  EvalContext context;
                  makeOperator("ToStrands")->evaluate(context, {PortValue{}});
              }),
              "ToStrands: guides input not connected");
}

} // namespace
} // namespace velloran
