/*
 * Checks how a symmetry setting is read from and turned into text, when a mesh pairs up well
 * enough for topology symmetry, and how the maximum guide length is chosen. The three subjects are
 * independent of one another. Inputs lie close to either side of a limit where there is one.
 */
#include "reference/ReferenceSymmetry.h"

#include "mesh/ScalpMirror.h"
#include "reference/GuidesFromReferenceOptions.h"
#include "reference/referenceMaxLength.h"
#include "reference/topologySymmetryUsable.h"
#include "referenceScene.h"
#include "thrownMessage.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(ReferenceSymmetry, ParsesTheAcceptedWordsExactly) {
    const std::pair<const char*, ReferenceSymmetry> words[] = {
        {"none", ReferenceSymmetry::none},     {"off", ReferenceSymmetry::none},
        {"x", ReferenceSymmetry::x},           {"worldX", ReferenceSymmetry::x},
        {"world", ReferenceSymmetry::x},       {"topology", ReferenceSymmetry::topology},
        {"auto", ReferenceSymmetry::automatic}};
    for (const auto& [text, symmetry] : words)
        EXPECT_EQ(parseReferenceSymmetry(text), symmetry) << text;
    // Matching is case-sensitive, and the message quotes the rejected text.
    for (const char* text : {"X", "None", ""})
        EXPECT_EQ(
            testkit::thrownMessage<std::invalid_argument>([&] { parseReferenceSymmetry(text); }),
            std::string("symmetry is none, x, topology or auto, not '") + text + "'");
}

TEST(ReferenceSymmetry, NamesAutoForEveryOtherValue) {
    EXPECT_STREQ(referenceSymmetryName(ReferenceSymmetry::none), "none");
    EXPECT_STREQ(referenceSymmetryName(ReferenceSymmetry::x), "x");
    EXPECT_STREQ(referenceSymmetryName(ReferenceSymmetry::topology), "topology");
    EXPECT_STREQ(referenceSymmetryName(ReferenceSymmetry::automatic), "auto");
    // A value outside the enum falls back to "auto". The four names are also accepted by
    // parseReferenceSymmetry, so a name can be read back.
    EXPECT_STREQ(referenceSymmetryName(static_cast<ReferenceSymmetry>(7)), "auto");
}

TEST(ReferenceSymmetry, TopologyNeedsNinetyPercentOfTheVerticesPaired) {
    const ScalpMesh usable = testkit::brokenSphereCap(50);
    const ScalpMesh spoilt = testkit::brokenSphereCap(51);
    // Fixes the premise first: 901 and 899 paired vertices lie just above and just below the
    // ninety percent limit.
    ASSERT_EQ(ScalpMirror::of(usable)->mirroredCount(), 901u);
    ASSERT_EQ(ScalpMirror::of(spoilt)->mirroredCount(), 899u);
    EXPECT_TRUE(topologySymmetryUsable(usable));
    EXPECT_FALSE(topologySymmetryUsable(spoilt));
    // A single vertex without triangles is not usable either.
    EXPECT_FALSE(topologySymmetryUsable(ScalpMesh({{0.0f, 0.0f, 0.0f}}, {})));
}

TEST(referenceMaxLength, OptionEdgeEstimateOrScalpSize) {
    GuidesFromReferenceOptions options;
    // A negative option acts as a factor: 2 x 0.05 = 0.1. When that third argument is 0, the last
    // one decides.
    options.maxLength = -2.0f;
    EXPECT_FLOAT_EQ(referenceMaxLength(options, 1.0f, 0.05f, 0.3f), 0.1f);
    EXPECT_FLOAT_EQ(referenceMaxLength(options, 1.0f, 0.0f, 0.3f), 0.36f); // 0.3 x 1.2
    EXPECT_FLOAT_EQ(referenceMaxLength(options, 1.0f, 0.0f, 0.1f), 0.2f);  // short: doubled
    // Doubling 0.005 would give only 0.01, so a lower bound applies here.
    EXPECT_FLOAT_EQ(referenceMaxLength(options, 1.0f, 0.0f, 0.005f), 0.02f);
    // With neither value available, the second argument is the result.
    EXPECT_FLOAT_EQ(referenceMaxLength(options, 1.0f, 0.0f, 0.0f), 1.0f);
    // A positive option wins over everything else.
    options.maxLength = 0.7f;
    EXPECT_FLOAT_EQ(referenceMaxLength(options, 1.0f, 0.05f, 0.3f), 0.7f);
}

} // namespace
} // namespace velloran
