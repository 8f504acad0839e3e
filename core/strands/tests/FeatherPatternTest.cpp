/*
 * Checks feather patterns from the outside in: texture coordinates of a sample, parsing of pattern
 * and side names, the random jitter of a feather, the falloff across a shape, and finally the
 * value of each pattern mode. Samples are made by hand, so no strand set is needed. A pattern is
 * evaluated from a sample, a jitter and a key; most tests pass an unchanged jitter so that the
 * expected values can be worked out on paper.
 */
#include "strands/FeatherPattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

// Every sample made here lies on a barb; the one shaft sample below is written out in full.
FeatherSample barbSample(float u, float v, int32_t side, float t) { return {u, v, side, t, true}; }

TEST(FeatherPattern, TextureCoordinates) {
    struct Case {
        FeatherSample sample;
        bool separate;
        float s, t;
    };
    // With both sides in one image, s = 0.5 + 0.5 * v on the right and 0.5 - 0.5 * v on the left:
    // v = 0.5 on side -1 gives 0.25. With separate sides s is v itself. The second coordinate is
    // u, and both are clamped to [0, 1]. Side 0 falls in with the right side, as the last case
    // shows.
    const Case cases[] = {
        {barbSample(0.3f, 1, -1, 1), false, 0, 0.3f},
        {barbSample(0.3f, 1, 1, 1), false, 1, 0.3f},
        {barbSample(0.6f, 0, 1, 0), false, 0.5f, 0.6f},
        {barbSample(0.6f, 0.5f, -1, 0.5f), false, 0.25f, 0.6f},
        {barbSample(0.6f, 0.5f, -1, 0.5f), true, 0.5f, 0.6f},
        {barbSample(1.4f, 2, 1, 1), true, 1, 1},
        {barbSample(-0.2f, 3, 0, 1), false, 1, 0},
    };
    for (const Case& c : cases) {
        const auto uv = c.sample.uv(c.separate);
        EXPECT_FLOAT_EQ(uv[0], c.s) << "u " << c.sample.u << " v " << c.sample.v;
        EXPECT_FLOAT_EQ(uv[1], c.t) << "u " << c.sample.u << " v " << c.sample.v;
    }
}

TEST(FeatherPattern, NamesSidesAndMatching) {
    EXPECT_EQ(featherPatternNames(),
              (std::vector<std::string>{"none", "texture", "bars", "chevrons", "spots", "fringe",
                                        "eye"}));
    // A name's position in the list is its code, so reordering the list would change the meaning
    // of stored codes.
    for (int32_t i = 0; i < 7; ++i) {
        int32_t code = -1;
        EXPECT_TRUE(parseFeatherPattern(featherPatternNames()[static_cast<std::size_t>(i)], code));
        EXPECT_EQ(code, i);
    }
    // A name that is not known leaves the output untouched, so a caller's default survives.
    int32_t code = 42;
    EXPECT_FALSE(parseFeatherPattern("stripes", code));
    EXPECT_EQ(code, 42);
    int32_t mode = 9;
    EXPECT_TRUE(parseFeatherSide("right", mode));
    EXPECT_EQ(mode, 2);
    EXPECT_FALSE(parseFeatherSide("Both", mode));
    EXPECT_EQ(mode, 2);

    struct Match {
        int32_t mode, side;
        bool expected;
    };
    // Mode 0 takes every side, 1 the negative and 2 the positive ones. Side 0 matches mode 0 only,
    // and modes outside 0 to 2 match nothing.
    const Match matches[] = {{0, -1, true}, {0, 0, true},  {1, -2, true}, {1, 0, false},
                             {1, 1, false}, {2, 1, true},  {2, 0, false}, {3, -1, false},
                             {3, 0, false}, {3, 1, false}, {-1, 1, false}};
    for (const Match& m : matches)
        EXPECT_EQ(featherSideMatches(m.mode, m.side), m.expected) << m.mode << " " << m.side;
}

TEST(FeatherPattern, JitterIsPerKeyAndBounded) {
    FeatherPattern pattern;
    pattern.mode = FeatherPattern::Bars;
    pattern.count = 4;
    // With no random amounts set, the jitter changes nothing whatever the key: no shift, scale 1,
    // no turn.
    const FeatherJitter none = featherPatternJitter(pattern, 77);
    EXPECT_EQ(none.shift, 0.0f);
    EXPECT_EQ(none.scale, 1.0f);
    EXPECT_EQ(none.turn, 0.0f);

    // An amount of 2 is large enough to push some scales below the floor of 0.05; the check on
    // sawFloor makes sure that the clamp was really reached.
    pattern.scaleRandom = 2;
    pattern.offsetRandom = 1;
    pattern.angleRandom = 0.5f;
    bool sawFloor = false;
    bool differs = false;
    const FeatherJitter first = featherPatternJitter(pattern, 0);
    for (uint64_t key = 0; key < 500; ++key) {
        const FeatherJitter j = featherPatternJitter(pattern, key);
        ASSERT_GE(j.scale, 0.05f) << key;
        sawFloor = sawFloor || j.scale == 0.05f;
        EXPECT_LE(std::fabs(j.turn), 0.5f);
        // The shift is at most one bar spacing of the scaled pattern: with count 4 and scale 0.05
        // that is 1 / (0.05 * 4) = 5. The small addition covers rounding.
        EXPECT_LE(std::fabs(j.shift), 1.0f / (j.scale * 4.0f) + 1e-6f);
        const FeatherJitter again = featherPatternJitter(pattern, key);
        EXPECT_EQ(j.shift, again.shift);
        EXPECT_EQ(j.scale, again.scale);
        differs = differs || j.turn != first.turn;
    }
    EXPECT_TRUE(sawFloor);
    EXPECT_TRUE(differs);
    // The seed takes part in the draw, so the same key turns differently.
    pattern.seed = 1;
    EXPECT_NE(featherPatternJitter(pattern, 0).turn, first.turn);
}

TEST(FeatherPattern, ShapeValueEdges) {
    FeatherPattern p;
    p.profile.keys = {{0, 1}, {1, 0.2f}};
    p.profile.linear = true;
    // The profile holds unchanged up to r = 0.5; from there a falloff takes the value down to 0 at
    // r = 1.
    p.sharpness = 0.5f;
    for (const float r : {0.0f, 0.25f, 0.5f})
        EXPECT_FLOAT_EQ(p.shapeValue(r), p.profile.evaluate(r)) << r;
    float previous = p.shapeValue(0.5f);
    // The profile and the falloff both decrease here, so each step must be strictly lower than the
    // last, without a plateau or a jump upward.
    for (int i = 1; i <= 50; ++i) {
        const float v = p.shapeValue(0.5f + 0.01f * static_cast<float>(i));
        EXPECT_LT(v, previous) << i;
        previous = v;
    }
    EXPECT_EQ(p.shapeValue(1.0f), 0.0f);
    EXPECT_EQ(p.shapeValue(1.5f), 0.0f);

    // Full sharpness leaves no falloff: the profile applies right up to r = 1, where the value
    // drops to 0.
    p.sharpness = 1;
    EXPECT_FLOAT_EQ(p.shapeValue(0.999f), p.profile.evaluate(0.999f));
    EXPECT_EQ(p.shapeValue(1.0f), 0.0f);
    // With sharpness 0 the falloff spans the whole shape and is at one half at r = 0.5, giving 0.5
    // * 0.6 = 0.3.
    p.sharpness = 0;
    EXPECT_FLOAT_EQ(p.shapeValue(0.5f), 0.5f * p.profile.evaluate(0.5f));
}

TEST(FeatherPattern, PatternValues) {
    const FeatherJitter still;
    FeatherPattern bars;
    bars.mode = FeatherPattern::Bars;
    bars.count = 4;
    bars.width = 1;
    bars.sharpness = 0;
    // x = 4 u + 0.5 on the feather's middle line: centre lines at u = k / 4, borders between.
    EXPECT_FLOAT_EQ(bars.evaluate(barbSample(0.5f, 0, 1, 0.5f), still, 0), 1.0f);
    // Here x = 4 * 0.625 + 0.5 = 3, a border between two bars. The next sample has x = 2.75,
    // halfway from the centre line at 2.5 to that border, and gives 0.5.
    EXPECT_NEAR(bars.evaluate(barbSample(0.625f, 0, 1, 0.5f), still, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(bars.evaluate(barbSample(0.5625f, 0, 1, 0.5f), still, 0), 0.5f, 1e-5f);

    FeatherPattern chevrons = bars;
    chevrons.mode = FeatherPattern::Chevrons;
    // Chevrons mirror about the shaft, so the same place left and right has one value. Bars at the
    // same angle cross the shaft in a straight line, and their two sides differ.
    chevrons.angle = 0.6f;
    EXPECT_FLOAT_EQ(chevrons.evaluate(barbSample(0.3f, 0.6f, -1, 0.5f), still, 0),
                    chevrons.evaluate(barbSample(0.3f, 0.6f, 1, 0.5f), still, 0));
    bars.angle = 0.6f;
    EXPECT_NE(bars.evaluate(barbSample(0.3f, 0.6f, -1, 0.5f), still, 0),
              bars.evaluate(barbSample(0.3f, 0.6f, 1, 0.5f), still, 0));

    FeatherPattern fringe;
    fringe.mode = FeatherPattern::Fringe;
    fringe.width = 0.2f;
    fringe.sharpness = 0.5f;
    for (int i = 0; i <= 100; ++i) {
        const float t = 0.01f * static_cast<float>(i);
        const float v = fringe.evaluate(barbSample(0.5f, t, 1, t), still, 0);
        // A width of 0.2 starts the fringe at t = 0.8. Samples within 0.005 of that edge are not
        // checked, since rounding decides on which side they fall.
        if (t < 0.795f) {
            EXPECT_EQ(v, 0.0f) << t;
        } else if (t > 0.805f) {
            EXPECT_GT(v, 0.0f) << t;
        }
    }
    // A shaft sample has no barb tip and gets no fringe.
    EXPECT_EQ(fringe.evaluate({0.5f, 0, 0, 0, false}, still, 0), 0.0f);

    FeatherPattern eye;
    eye.mode = FeatherPattern::Eye;
    eye.width = 0.2f;
    eye.offset = 0.7f;
    eye.sharpness = 1;
    EXPECT_EQ(eye.evaluate(barbSample(0.7f, 0, 1, 0), still, 0), 1.0f);
    // An offset of 0.2 in v is still inside, while 0.15 in u on the next line is outside: v counts
    // for less than u in the eye's shape.
    EXPECT_EQ(eye.evaluate(barbSample(0.75f, 0.2f, 1, 0.5f), still, 0), 1.0f);
    EXPECT_EQ(eye.evaluate(barbSample(0.85f, 0, 1, 0.5f), still, 0), 0.0f);
    // The sample that was outside a moment ago is inside under this jitter.
    EXPECT_EQ(eye.evaluate(barbSample(0.85f, 0, 1, 0.5f), {0, 2, 0}, 0), 1.0f);

    // None, texture and codes outside the list have no value to compute and give 0.
    for (const int32_t mode : {0, 1, 7, -2}) {
        FeatherPattern other = bars;
        other.mode = mode;
        EXPECT_EQ(other.evaluate(barbSample(0.5f, 0, 1, 0.5f), still, 0), 0.0f) << mode;
    }
}

TEST(FeatherPattern, SpotsAreStablePerKeyAndDefinedForBrokenSamples) {
    FeatherPattern spots;
    spots.mode = FeatherPattern::Spots;
    spots.count = 6;
    spots.width = 0.5f;
    spots.sharpness = 0.5f;
    const FeatherJitter still;
    bool any = false;
    bool keysDiffer = false;
    for (int i = 0; i < 200; ++i) {
        // The samples walk along one line at v = 0.4, with u from 0 to 0.995, close enough
        // together to meet some of the scattered spots.
        const FeatherSample s = barbSample(0.005f * static_cast<float>(i), 0.4f, 1, 0.5f);
        const float v = spots.evaluate(s, still, 3);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        EXPECT_EQ(v, spots.evaluate(s, still, 3));
        any = any || v > 0.0f;
        // One differing sample is enough: the key must move the spots, but two feathers may agree
        // in places.
        keysDiffer = keysDiffer || v != spots.evaluate(s, still, 4);
    }
    EXPECT_TRUE(any);
    EXPECT_TRUE(keysDiffer);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN, a finite value far beyond the integer range, and an infinity, each of which would be
    // undefined if converted to a cell number directly.
    const FeatherSample broken[] = {barbSample(nan, 0.5f, 1, 0.5f), barbSample(0.5f, 3e30f, 1, 1),
                                    barbSample(-std::numeric_limits<float>::infinity(), 0, 1, 0)};
    for (const FeatherSample& s : broken) {
        const float v = spots.evaluate(s, still, 3);
        // A NaN result fails both comparisons, so this also rules out NaN.
        EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << v;
    }
}

} // namespace
} // namespace velloran
