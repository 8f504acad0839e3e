/*
 * Checks how sculpt edits, stored as lists of keys per guide id, change a guide set at a given
 * strength. The set-level call finds the edited guides and returns a new set, or the very object
 * it was given when no edit applies; the points of an edited guide come from the key-level call.
 * That call scales and turns the guide's segments and rebuilds the points from the root. The
 * guides are straight and evenly spaced, so expected results can be worked out by hand.
 */
#include "guides/applySculptEdits.h"

#include "guides/GuideSet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

// Guides 7 and 8, straight along +y, 5 points 0.5 apart; the set has a colour.
std::shared_ptr<const GuideSet> straightGuides() {
    // The id doubles as the x coordinate, which keeps the two guides apart. Attribute and colour
    // are there so that a copy can be checked for carrying them over.
    auto guides = std::make_shared<GuideSet>();
    for (const uint64_t id : {7u, 8u}) {
        std::vector<Vec3f> points;
        for (int k = 0; k < 5; ++k)
            points.push_back({static_cast<float>(id), 0.5f * static_cast<float>(k), 0.0f});
        guides->addGuide(id, points).attributes["tone"] = 0.5f;
    }
    guides->color = {1, 0, 0};
    guides->hasColor = true;
    return guides;
}

SculptEdits editsOf(uint64_t id, std::vector<SculptKey> keys) {
    SculptEdits edits;
    edits.guides[id] = std::move(keys);
    return edits;
}

TEST(ApplySculptEdits, ReturnsTheInputObjectWhenNothingApplies) {
    const auto guides = straightGuides();
    // At full strength this edit would change guide 8, so in the first check it is the strength of
    // 0 alone that makes it do nothing.
    const SculptEdits edits = editsOf(8, {{0.5f, 0.1f, 0.0f, 1.5f}});
    // These compare pointers, not contents: with zero strength, no edits or an id that isn't in
    // the set, the caller gets its own object back without a copy. A null set gives null.
    EXPECT_EQ(applySculptEdits(guides, edits, 0.0f, nullptr), guides);
    EXPECT_EQ(applySculptEdits(guides, SculptEdits{}, 1.0f, nullptr), guides);
    EXPECT_EQ(applySculptEdits(guides, editsOf(99, {{0.5f, 0.1f, 0.0f, 1.5f}}), 1.0f, nullptr),
              guides);
    EXPECT_EQ(applySculptEdits(nullptr, edits, 1.0f, nullptr), nullptr);
}

TEST(ApplySculptEdits, RebuildsOnlyTheEditedGuidesOfOneCopy) {
    const auto guides = straightGuides();
    const auto out =
        applySculptEdits(guides, editsOf(8, {{0.5f, 0.0f, 0.0f, 2.0f}}), 1.0f, nullptr);
    ASSERT_NE(out, guides);
    EXPECT_EQ(out->guides[0].points, guides->guides[0].points);
    EXPECT_EQ(out->guides[1].id, 8u);
    EXPECT_EQ(out->guides[1].attributes, guides->guides[1].attributes);
    EXPECT_TRUE(out->hasColor);
    // Doubled, the spacing goes from 0.5 to 1, so point k sits at y = k.
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(out->guides[1].points[k].y, 1.0f * static_cast<float>(k), 1e-6f) << k;
}

TEST(ApplySculptKeys, ScalesLengthsByTheStrengthNeverBelowZero) {
    // Taken by value because the set returned by straightGuides() is destroyed at the end of this
    // statement; a reference into it would dangle.
    const Guide guide = straightGuides()->guides[0];
    struct Case {
        const char* what;
        float lengthScale;
        float strength;
        float segment;
    };
    // A segment's factor is 1 + strength * (lengthScale - 1). Doubling at strength 0.5 gives 1.5,
    // so 0.5 becomes 0.75. The last case would give -1, which would flip the segments without the
    // clamp.
    const Case cases[] = {
        {"doubled", 2.0f, 1.0f, 1.0f},
        {"half of doubled", 2.0f, 0.5f, 0.75f},
        {"collapsed: 1 + 2 (0 - 1) clamps to 0", 0.0f, 2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const std::vector<Vec3f> points =
            applySculptKeys(guide, {{0.3f, 0.0f, 0.0f, c.lengthScale}}, c.strength, nullptr);
        ASSERT_EQ(points.size(), 5u) << c.what;
        // The root must stay exactly where it was, whatever the scale.
        EXPECT_EQ(points[0], guide.points[0]) << c.what;
        for (int k = 1; k < 5; ++k)
            EXPECT_NEAR(points[k].y - points[k - 1].y, c.segment, 1e-6f) << c.what << " " << k;
    }
}

TEST(ApplySculptKeys, TurnsSegmentsInTheirFramesByTheStrength) {
    const Guide guide = straightGuides()->guides[0];
    // Without a scalp the frames of a +y guide have normal +x and binormal -z; bendNormal turns
    // the tangent about the normal, onto -binormal = +z.
    const float quarter = 1.5707964f;
    for (const float strength : {1.0f, 0.5f}) {
        const std::vector<Vec3f> points =
            applySculptKeys(guide, {{0.0f, quarter, 0.0f, 1.0f}}, strength, nullptr);
        // A single key holds along the whole guide, and each segment turns from its own original
        // direction. The angles don't add up: at strength 0.5 all four segments lean 45 degrees,
        // with y and z both about 0.707.
        for (int k = 1; k < 5; ++k) {
            const Vec3f d = normalized(points[k] - points[k - 1]);
            EXPECT_NEAR(d.z, std::sin(quarter * strength), 1e-5f) << strength << " " << k;
            EXPECT_NEAR(d.y, std::cos(quarter * strength), 1e-5f) << strength << " " << k;
            EXPECT_NEAR(length(points[k] - points[k - 1]), 0.5f, 1e-6f);
        }
    }
}

TEST(ApplySculptKeys, LeavesGuidesWithoutLengthAsTheyAre) {
    Guide one;
    one.points = {{1, 2, 3}};
    Guide flat;
    // Four points in one place: there are several, but no segment has a length or a direction to
    // work with. The keys ask for bending and tripling, and the points still come back unchanged.
    flat.points = std::vector<Vec3f>(4, Vec3f{1, 2, 3});
    const std::vector<SculptKey> keys = {{0.5f, 0.4f, 0.2f, 3.0f}};
    EXPECT_EQ(applySculptKeys(one, keys, 1.0f, nullptr), one.points);
    EXPECT_EQ(applySculptKeys(flat, keys, 1.0f, nullptr), flat.points);
    EXPECT_EQ(applySculptKeys(straightGuides()->guides[0], {}, 1.0f, nullptr),
              straightGuides()->guides[0].points);
}

} // namespace
} // namespace velloran
