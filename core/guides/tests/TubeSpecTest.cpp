/*
 * Pins the behaviour of the tube spec itself: defaults, hash, list sampling, the tests for a
 * non-default tube, and conversion between profile and offset coordinates. Width, aspect and twist
 * are lists spread evenly from 0 to 1 along the tube and read by linear interpolation, each with a
 * fallback for an empty list. Sampling a spec at one position combines them into a width, an
 * aspect and a total twist, which then place profile points around the centre. The extra twist
 * counts in that sampling but is ignored by the hash and by the tests for a shaped or varying
 * tube.
 */
#include "guides/TubeSpec.h"

#include "guides/CustomTubeShape.h"
#include "guides/TubeProfile.h"
#include "guides/builtinTubeShapes.h"
#include "guides/outlineQueries.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace velloran {
namespace {

// Other tests build on these values. Width has two entries where aspect and twist have one, which
// shows in the hash, since list lengths are folded in.
TEST(TubeSpec, Defaults) {
    const TubeSpec tube;
    EXPECT_EQ(tube.shape, 0);
    EXPECT_EQ(tube.width, (std::vector<float>{0.1f, 0.1f}));
    EXPECT_EQ(tube.aspect, (std::vector<float>{1.0f}));
    EXPECT_EQ(tube.twist, (std::vector<float>{0.0f}));
    EXPECT_EQ(tube.custom, nullptr);
    EXPECT_TRUE(tube.extraTwist.empty());
}

TEST(TubeSpec, HashFollowsItsDocumentedFold) {
    // Guide-set hashes fold tubes in; the fold is fixed so keys stay comparable.
    uint64_t expected = hashCombine(uint64_t{77}, uint64_t{1});
    // After the shape, each list is folded as its length and then its values, in the order width,
    // aspect, twist. The integer arguments are 64-bit and the values float, as the fold takes
    // them.
    expected = hashCombine(hashCombine(hashCombine(expected, uint64_t{2}), 0.1f), 0.1f);
    expected = hashCombine(hashCombine(expected, uint64_t{1}), 1.0f);
    expected = hashCombine(hashCombine(expected, uint64_t{1}), 0.0f);
    EXPECT_EQ(tubeSpecHash(77, TubeSpec{}), expected);

    TubeSpec custom;
    custom.custom =
        std::make_shared<const CustomTubeShape>(CustomTubeShape{"leaf", {}, true, 0xABCDull, {}});
    // A custom shape folds 0 where the built-in round folded 1, then its name and the number
    // stored in the shape (0xABCD). The outline here is empty, so the hash relies on that stored
    // number and does not work one out from the points.
    uint64_t withShape = hashCombine(uint64_t{77}, uint64_t{0});
    withShape = hashCombine(hashString(withShape, "leaf"), uint64_t{0xABCD});
    withShape = hashCombine(hashCombine(hashCombine(withShape, uint64_t{2}), 0.1f), 0.1f);
    withShape = hashCombine(hashCombine(withShape, uint64_t{1}), 1.0f);
    withShape = hashCombine(hashCombine(withShape, uint64_t{1}), 0.0f);
    EXPECT_EQ(tubeSpecHash(77, custom), withShape);
}

TEST(TubeSpec, HashSeesShapeAndListsButNotExtraTwist) {
    const uint64_t round = tubeSpecHash(5, TubeSpec{});
    TubeSpec twisted;
    twisted.extraTwist = {0.5f, 1.0f};
    EXPECT_EQ(tubeSpecHash(5, twisted), round);

    // Each spec differs from the default in one respect. {0.1f} samples the same as the default
    // width but has another length, and -0.0f equals 0 in a comparison, yet both change the hash.
    // The last two are custom shapes named "round": they must not collide with the built-in round,
    // nor with each other, as their stored numbers differ.
    std::vector<TubeSpec> changed(6);
    changed[0].shape = 1;
    changed[1].width = {0.1f};
    changed[2].aspect = {1.0f, 2.0f};
    changed[3].twist = {-0.0f};
    changed[4].custom =
        std::make_shared<const CustomTubeShape>(CustomTubeShape{"round", {}, true, 0, {}});
    changed[5].custom =
        std::make_shared<const CustomTubeShape>(CustomTubeShape{"round", {}, true, 1, {}});
    for (std::size_t i = 0; i < changed.size(); ++i)
        EXPECT_NE(tubeSpecHash(5, changed[i]), round) << i;
    EXPECT_NE(tubeSpecHash(5, changed[4]), tubeSpecHash(5, changed[5]));
    // The incoming hash matters too: the same spec folded onto 6 and onto 5 gives different
    // results.
    EXPECT_NE(tubeSpecHash(6, TubeSpec{}), round);
}

TEST(TubeSpec, SampledValuesAreLinearBetweenEvenShares) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<float> values;
        float s;
        float expected;
    };
    // Positions outside 0 to 1 clamp to the ends, and NaN reads the first value. An empty list
    // gives the fallback, 9 here. For {0, 10, 20} at 0.75 the place in the list is 0.75 * 2 = 1.5,
    // halfway between 10 and 20, so 15.
    const std::vector<Case> cases = {
        {{1, 3}, 0.5f, 2}, {{1, 3}, -1, 1}, {{1, 3}, 7, 3},           {{1, 3}, nan, 1},
        {{}, 0.3f, 9},     {{5}, 0.8f, 5},  {{0, 10, 20}, 0.75f, 15}, {{0, 10, 20}, 1, 20},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(sampleTubeValues(c.values, c.s, 9), c.expected) << c.s;
}

TEST(TubeSpec, ListReadersFallBackAndClampTheAspect) {
    TubeSpec spec;
    spec.width.clear();
    spec.aspect = {500};
    spec.twist = {0, 2};
    spec.extraTwist = {1};
    // An empty width list reads as 0.1, the default width, and not as 0.
    EXPECT_FLOAT_EQ(spec.widthAt(0.5f), 0.1f);
    // Aspects are limited to 0.01 to 100 when read; the list itself keeps the 500.
    EXPECT_FLOAT_EQ(spec.aspectAt(0.5f), 100.0f);
    spec.aspect = {0.001f};
    EXPECT_FLOAT_EQ(spec.aspectAt(0.5f), 0.01f);
    EXPECT_FLOAT_EQ(spec.twistAt(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(spec.extraTwistAt(0.25f), 1.0f);
    const TubeSample sample = spec.sample(0.25f);
    EXPECT_FLOAT_EQ(sample.width, 0.1f);
    EXPECT_FLOAT_EQ(sample.aspect, 0.01f);
    // The sample's twist is the sum of both lists at this position: 0.5 from twist and 1 from
    // extraTwist.
    EXPECT_FLOAT_EQ(sample.twist, 1.5f);
    spec.width = {0.1f, 0.3f};
    // Multiplies the stored widths in place, so calling it twice scales twice.
    spec.scaleWidth(2);
    EXPECT_EQ(spec.width, (std::vector<float>{0.2f, 0.6f}));
}

TEST(TubeSpec, ResampledListsReadEvenShares) {
    const std::vector<float> ramp = {0.1f, 0.3f};
    // Asking for no values gives an empty list, and asking for one gives the first value, not the
    // middle.
    EXPECT_TRUE(resampleTubeValues(ramp, 0, 1).empty());
    EXPECT_EQ(resampleTubeValues(ramp, 1, 1), (std::vector<float>{0.1f}));
    const std::vector<float> three = resampleTubeValues(ramp, 3, 1);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_FLOAT_EQ(three[1], 0.2f);
    // Compared exactly: the last sample must be the list's end value, without rounding from the
    // interpolation.
    EXPECT_EQ(three.back(), 0.3f);
    EXPECT_EQ(resampleTubeValues({}, 2, 7), (std::vector<float>{7, 7}));
}

TEST(TubeSpec, ShapedAndVaries) {
    struct Case {
        const char* what;
        TubeSpec spec;
        bool shaped, varies;
    };
    // Starts from a default spec and applies one change, so each case tests that change alone.
    const auto with = [](auto change) {
        TubeSpec spec;
        change(spec);
        return spec;
    };
    // Width separates the two answers: a wider tube varies but is not shaped. Lists are judged by
    // value, not length, so {1, 1} is as default as {1}, and -0 equals 0; the hash is stricter on
    // both points. NaN equals nothing, so it counts as a change.
    const std::vector<Case> cases = {
        {"default", TubeSpec{}, false, false},
        {"one default width", with([](TubeSpec& s) { s.width = {0.1f}; }), false, false},
        {"a wider tube", with([](TubeSpec& s) { s.width = {0.2f}; }), false, true},
        {"aspect 1 twice", with([](TubeSpec& s) {
             s.aspect = {1, 1};
         }),
         false, false},
        {"aspect 2", with([](TubeSpec& s) { s.aspect = {2}; }), true, true},
        {"a NaN twist",
         with([](TubeSpec& s) { s.twist = {std::numeric_limits<float>::quiet_NaN()}; }), true,
         true},
        {"-0 twist", with([](TubeSpec& s) { s.twist = {-0.0f}; }), false, false},
        {"ribbon", with([](TubeSpec& s) { s.shape = 1; }), true, true},
        {"custom", with([](TubeSpec& s) { s.custom = std::make_shared<CustomTubeShape>(); }), true,
         true},
        {"extra twist only", with([](TubeSpec& s) { s.extraTwist = {1}; }), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.spec.isShaped(), c.shaped) << c.what;
        EXPECT_EQ(c.spec.varies(), c.varies) << c.what;
    }
}

TEST(TubeSpec, ProfileConversionsInvertEachOther) {
    const TubeSample sample{0.2f, 0.5f, 0.7f};
    // The third argument multiplies the width, and the reverse call must get the same one. The
    // offset lies in the plane across the tube, so z is exactly 0.
    const Vec3f offset = sample.fromProfile(0.3f, -0.6f, 2.0f);
    EXPECT_EQ(offset.z, 0.0f);
    const ProfilePoint back = sample.toProfile(offset.x, offset.y, 2.0f);
    EXPECT_NEAR(back.x, 0.3f, 1e-6f);
    EXPECT_NEAR(back.y, -0.6f, 1e-6f);
    // Without twist, x reaches the half-width and y the half-height.
    const TubeSample untwisted{0.2f, 0.5f, 0};
    // The half-width is 0.2 * 2 = 0.4, and the half-height is that times the aspect, 0.4 * 0.5 =
    // 0.2.
    const Vec3f plain = untwisted.fromProfile(1, 1, 2);
    EXPECT_FLOAT_EQ(plain.x, 0.4f);
    EXPECT_FLOAT_EQ(plain.y, 0.2f);
    // A zero width divides by 1e-6 instead of 0.
    const TubeSample flat{0, 1, 0};
    EXPECT_FLOAT_EQ(flat.toProfile(1e-6f, 0, 1).x, 1.0f);
}

TEST(TubeSpec, ShapeNameProfileAndRandomPointFollowTheShape) {
    TubeSpec spec;
    EXPECT_TRUE(spec.isRound());
    EXPECT_EQ(spec.shapeName(), "round");
    spec.shape = 3;
    EXPECT_EQ(spec.shapeName(), "blade");
    // Compares addresses: profile() returns a reference to the shared built-in profile, and for a
    // custom shape below to the one inside the shape, so no copy is made.
    EXPECT_EQ(&spec.profile(), &builtinTubeProfile(3));
    // The point depends only on the shape and the number passed in, so equal calls give equal
    // points.
    EXPECT_EQ(spec.randomPoint(5), spec.randomPoint(5));
    EXPECT_EQ(spec.randomPoint(5), outlineRandomPoint(builtinTubeProfile(3), false, 5));
    TubeSpec custom;
    // Kept non-const here so that the name can be set; the spec then shares this same object.
    auto shape = std::make_shared<CustomTubeShape>();
    shape->name = "leaf";
    custom.custom = shape;
    EXPECT_FALSE(custom.isRound());
    EXPECT_EQ(custom.shapeName(), "leaf");
    EXPECT_EQ(&custom.profile(), &shape->profile);
    // Round draws from the disc, not from the round outline.
    EXPECT_EQ(TubeSpec{}.randomPoint(5), outlineRandomPoint(builtinTubeProfile(0), true, 5));
}

TEST(TubeSpec, SameShapeAndDefaultShape) {
    const auto leaf = makeCustomTubeShape("leaf", {{-1, -1}, {1, -1}, {0, 1}}, false);
    // Same name as the first leaf but another outline and another last argument, so a match below
    // can only come from the name.
    const auto otherLeaf = makeCustomTubeShape("leaf", {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, true);
    TubeSpec round;
    TubeSpec ribbon;
    ribbon.shape = 1;
    TubeSpec custom;
    custom.custom = leaf;
    TubeSpec sameName;
    sameName.custom = otherLeaf;
    EXPECT_TRUE(round.hasDefaultShape());
    EXPECT_FALSE(ribbon.hasDefaultShape());
    EXPECT_FALSE(custom.hasDefaultShape());
    EXPECT_TRUE(round.sameShape(TubeSpec{}));
    EXPECT_FALSE(round.sameShape(ribbon));
    EXPECT_FALSE(round.sameShape(custom)) << "a custom shape never matches a built-in one";
    EXPECT_FALSE(custom.sameShape(round));
    EXPECT_TRUE(custom.sameShape(sameName)) << "custom shapes match by name";
}

} // namespace
} // namespace velloran
