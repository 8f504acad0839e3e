/*
 * Feeds strand sets to the ToGuides operator and checks which strands become guides and what data
 * travels with them. guidesOf evaluates one operator on one set, and idsOf reduces the result to
 * its ids so that two choices can be compared regardless of order. The choice has to depend on
 * strand id and seed alone, not on a strand's place in the set, and strands the preview hides are
 * left out.
 */
#include "operators/ToGuidesOp.h"

#include "guides/GuideSet.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

#include <set>

namespace velloran {
namespace {

using optest::makeOperator;
using optest::wavyStrands;

// The result is shared, so callers may pass a temporary operator, which lives until the end of the
// calling expression, and keep the guides afterwards.
std::shared_ptr<const GuideSet> guidesOf(Operator& op, std::shared_ptr<const StrandSet> strands) {
    EvalContext context;
    return sharedInput<GuideSet>(op.evaluate(context, {PortValue{std::move(strands)}}));
}

// A set drops order and duplicates, which lets a reversed input be compared with the original one.
std::set<uint64_t> idsOf(const GuideSet& guides) {
    std::set<uint64_t> ids;
    for (const Guide& guide : guides.guides)
        ids.insert(guide.id);
    return ids;
}

TEST(ToGuidesOp, DeclaresItsParameterTable) {
    optest::expectParamSpecs(
        "ToGuides",
        {{.name = "fraction",
          .defaultValue = 1.0,
          .description = "Fraction of the strands that become guides, chosen by ID (stable), of "
                         "those every preview holds (all of a small or unthinned set)",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .animatable = false},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Random seed for the choice",
          .advanced = true,
          .animatable = false},
         {.name = "channels",
          .defaultValue = true,
          .description = "Carry strand channels over as guide attributes (point channels as "
                         "per-point layers)"},
         {.name = "color",
          .defaultValue = Vec3f{0.25f, 0.85f, 0.55f},
          .description = "The color these guides draw in when they are shown as guides (a "
                         "Sculpt node after this one), linear RGB",
          .unit = "color"}});
}

TEST(ToGuidesOp, EveryKeptStrandBecomesAGuideWithItsChannels) {
    auto strands = wavyStrands({3, 2, 4});
    // Strand 1, at 0.2, is the one the preview hides, while the two at 1 are kept.
    strands->addStrandChannel("_preview", 1.0f) = {1.0f, 0.2f, 1.0f};
    strands->addStrandChannel("tone", 0.0f) = {0.1f, 0.2f, 0.3f};
    std::vector<float>& wet = strands->addPointChannel("wet", 0.0f);
    // Each value is its own flat index, so a slice shows where it was taken from. With 3, 2 and 4
    // points, strand 2 owns entries 5 to 8.
    for (std::size_t p = 0; p < wet.size(); ++p)
        wet[p] = static_cast<float>(p);
    const auto guides = guidesOf(*makeOperator("ToGuides"), strands);
    ASSERT_EQ(guides->guides.size(), 2u) << "the preview's hidden strand is left out";
    const Guide& last = guides->guides[1];
    EXPECT_EQ(last.id, strands->ids.get()[2]);
    EXPECT_EQ(last.root.face, strands->roots.get()[2].face);
    EXPECT_EQ(last.points,
              std::vector<Vec3f>(strands->strandPoints(2), strands->strandPoints(2) + 4));
    // The whole map is compared, so "_preview" may not come along as an attribute, nor may "wet",
    // which belongs among the per-point lists.
    EXPECT_EQ(last.attributes, (std::map<std::string, float>{{"tone", 0.3f}}));
    EXPECT_EQ(last.pointAttributes.at("wet"), (std::vector<float>{5.0f, 6.0f, 7.0f, 8.0f}));
    EXPECT_TRUE(guides->hasColor);
    EXPECT_EQ(guides->color, (Vec3f{0.25f, 0.85f, 0.55f}));

    // Turning the channels off drops the attributes only; the strands still become guides.
    const auto bare = guidesOf(*makeOperator("ToGuides", {{"channels", false}}), strands);
    EXPECT_TRUE(bare->guides[0].attributes.empty());
    EXPECT_TRUE(bare->guides[0].pointAttributes.empty());
}

TEST(ToGuidesOp, TheShareIsStableByIdAndSeed) {
    const auto strands = wavyStrands(400, 2);
    // Builds a new operator for each call, so equal choices cannot come from state kept between
    // runs.
    const auto half = [&](long long seed, std::shared_ptr<const StrandSet> input) {
        return idsOf(*guidesOf(*makeOperator("ToGuides", {{"fraction", 0.5}, {"seed", seed}}),
                               std::move(input)));
    };
    EXPECT_EQ(guidesOf(*makeOperator("ToGuides", {{"fraction", 0.0}}), strands)->guides.size(), 0u);
    EXPECT_EQ(guidesOf(*makeOperator("ToGuides"), strands)->guides.size(), 400u);
    const std::set<uint64_t> chosen = half(3, strands);
    // If each of the 400 strands is kept with a chance of one half, the count has a standard
    // deviation of 10, so 40 allows four of them. The choice need not hit exactly 200.
    EXPECT_NEAR(static_cast<double>(chosen.size()), 200.0, 40.0);
    // Turns the order round, so strand 399 comes first. The ids stay with their strands, and a
    // choice made by index would pick different ones.
    std::vector<uint64_t> reversed(400);
    for (uint64_t i = 0; i < 400; ++i)
        reversed[i] = 399 - i;
    EXPECT_EQ(half(3, std::make_shared<StrandSet>(strands->subset(reversed))), chosen);
    EXPECT_NE(half(4, strands), chosen);
}

TEST(ToGuidesOp, AnEmptySetGivesAnEmptyColouredGuideSetAndStrandsAreRequired) {
    const auto guides = guidesOf(*makeOperator("ToGuides"), std::make_shared<StrandSet>());
    EXPECT_TRUE(guides->guides.empty());
    // The color belongs to the set and not to its guides, so it has to be there even when no guide
    // is.
    EXPECT_TRUE(guides->hasColor);
    EXPECT_EQ(optest::thrownMessage([] {
                  EvalContext context;
                  // The port exists but holds nothing, which must be reported differently from the
                  // connected but empty set above.
                  makeOperator("ToGuides")->evaluate(context, {PortValue{}});
              }),
              "ToGuides: strands input not connected");
}

} // namespace
} // namespace velloran
