/*
 * Tests storing a sculpted shot in a corrective layer. Each test blends the layers onto a base
 * groom at some time, pushes points as an artist would, and hands base and edited groom to
 * applyShot. Blending the rewritten layers onto the base again must then reproduce the sculpt. The
 * remaining tests cover unedited grooms and layers that have no weight at the time.
 */
#include "guides/Correctives.h"

#include "guides/GuideHierarchy.h"
#include "hierarchyFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace velloran {
namespace {

using testkit::addTestChild;
using testkit::addTestGroup;
using testkit::addTestGuide;

// A curved parent of 9 points, a following child of it and a second parent of 5 points, at a
// width scale of 2.
GuideHierarchy family() {
    // The refresh comes last, after links and width scale are set. A scale other than 1 makes the
    // round trips fail if offsets are stored without regard to it.
    GuideHierarchy h;
    addTestGroup(h, 1, "parents");
    addTestGroup(h, 2, "children", 1);
    addTestGuide(h, 1, 1, testkit::curvedStrand(0, 0, 0, 9));
    addTestGuide(h, 3, 1, testkit::curvedStrand(0.5f, 0, 0, 5));
    addTestChild(h, 2, 2, 1, 0.05f, 0.02f);
    h.setWidthScale(2);
    h.refresh(nullptr);
    return h;
}

// "other" at half weight everywhere with offsets for the parent and the child; "shot" keyed at
// 3 with weight 0.8.
Correctives twoLayers() {
    // At time 3 both layers count, with 0.5 and 0.8, so the shot has to be solved on top of
    // another layer's contribution and divided by a weight other than 1.
    Correctives correctives;
    CorrectiveLayer& other = correctives.layers.emplace_back();
    other.name = "other";
    other.weight = 0.5f;
    other.holdBefore = other.holdAfter = true;
    other.offsets[1] = std::vector<Vec3f>(9, Vec3f{0.01f, -0.02f, 0.0f});
    other.offsets[2] = std::vector<Vec3f>(4, Vec3f{0.0f, 0.03f, 0.01f});
    CorrectiveLayer& shot = correctives.layers.emplace_back();
    shot.name = "shot";
    shot.time = 3;
    shot.weight = 0.8f;
    // Shorter than the parent's 9 points on purpose: taking a shot has to extend the list.
    shot.offsets[1] = std::vector<Vec3f>(3, Vec3f{0.02f, 0.0f, 0.0f});
    return correctives;
}

// The guides blended at the time, then bent by the artist: points pushed along +y growing
// toward the tip.
GuideHierarchy sculpted(const GuideHierarchy& base, const Correctives& correctives, double time,
                        std::initializer_list<uint64_t> ids) {
    GuideHierarchy edited = base;
    // Blending first matches what applyShot compares against: with no ids listed the result counts
    // as unmoved.
    correctives.blendAt(edited, time, nullptr, nullptr);
    for (const uint64_t id : ids) {
        std::vector<Vec3f>& points = edited.editGuide(id)->points;
        // The push is 0.05 i² / n, so the root stays put and the tip of a 9-point guide rises by
        // 0.05 * 64 / 9, about 0.36.
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i].y += 0.05f * static_cast<float>(i * i) / static_cast<float>(points.size());
    }
    return edited;
}

// Walks the points of a, so b must hold at least as many.
float maxDistance(const std::vector<Vec3f>& a, const std::vector<Vec3f>& b) {
    float worst = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, length(a[i] - b[i]));
    return worst;
}

// Parent and child are edited together, so the child's stored offsets must fit the child as it is
// re-derived from the moved parent, not as it stood in the base.
TEST(CorrectivesShot, BlendingAtTheShotTimeGivesBackTheSculptedParentAndChild) {
    const GuideHierarchy base = family();
    Correctives correctives = twoLayers();
    const GuideHierarchy edited = sculpted(base, correctives, 3, {1, 2});
    EXPECT_EQ(correctives.applyShot("shot", base, edited, 3, nullptr),
              (std::vector<uint64_t>{1, 2}));
    EXPECT_EQ(correctives.layers.size(), 2u);
    EXPECT_EQ(correctives.layers[1].offsets.at(1).size(), 9u);
    // The other layer also has offsets for both guides, but only the named layer may change.
    EXPECT_EQ(correctives.layers[0], twoLayers().layers[0]);

    GuideHierarchy blended = base;
    correctives.blendAt(blended, 3, nullptr, nullptr);
    // Guide 3 was not edited and must come out unmoved as well.
    for (const uint64_t id : {1u, 2u, 3u})
        EXPECT_LE(maxDistance(blended.guide(id)->points, edited.guide(id)->points), 1e-5f) << id;
}

// At 7.5 the existing "shot" layer has faded out, while "other" still holds. The new layer must
// reach full weight at that time and store an entry for the edited guide alone.
TEST(CorrectivesShot, ANewNameAppendsALayerKeyedAtTheShotTime) {
    const GuideHierarchy base = family();
    Correctives correctives = twoLayers();
    const GuideHierarchy edited = sculpted(base, correctives, 7.5, {3});
    EXPECT_EQ(correctives.applyShot("fix", base, edited, 7.5, nullptr), std::vector<uint64_t>{3});
    ASSERT_EQ(correctives.layers.size(), 3u);
    const CorrectiveLayer& added = correctives.layers[2];
    EXPECT_EQ(added.name, "fix");
    EXPECT_EQ(added.time, 7.5);
    EXPECT_EQ(added.weightAt(7.5), 1.0f);
    EXPECT_EQ(added.offsets.size(), 1u);
    GuideHierarchy blended = base;
    correctives.blendAt(blended, 7.5, nullptr, nullptr);
    EXPECT_LE(maxDistance(blended.guide(3)->points, edited.guide(3)->points), 1e-5f);
}

TEST(CorrectivesShot, NothingMovedRewritesNothing) {
    const GuideHierarchy base = family();
    Correctives correctives = twoLayers();
    const GuideHierarchy unchanged = sculpted(base, correctives, 3, {});
    EXPECT_TRUE(correctives.applyShot("shot", base, unchanged, 3, nullptr).empty());
    EXPECT_EQ(correctives, twoLayers());
    // An unknown name still appends its layer, even though nothing moved and it gets no offsets.
    EXPECT_TRUE(correctives.applyShot("new", base, unchanged, 3, nullptr).empty());
    ASSERT_EQ(correctives.layers.size(), 3u);
    EXPECT_TRUE(correctives.layers[2].offsets.empty());
}

TEST(CorrectivesShot, RefusesALayerWithoutWeightOnTheFrame) {
    const GuideHierarchy base = family();
    const std::string message = "corrective layer 'shot' has no weight on this frame: raise its "
                                "weight (and key it) to sculpt here";
    // The key at 3 with the default fades of 0.5 reaches from 2.5 to 3.5, so the layer weighs 0 at
    // both times.
    for (const double time : {2.0, 4.0}) {
        Correctives correctives = twoLayers();
        try {
            correctives.applyShot("shot", base, sculpted(base, correctives, time, {1}), time,
                                  nullptr);
            ADD_FAILURE() << "a weightless layer took a shot at " << time;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), message);
        }
        // The refusal must come before any change to the layers.
        EXPECT_EQ(correctives, twoLayers());
    }
    Correctives disabled = twoLayers();
    // A disabled layer is refused even at its own key time, where its weight would be 0.8.
    disabled.layers[1].enabled = false;
    EXPECT_THROW(disabled.applyShot("shot", base, base, 3, nullptr), std::invalid_argument);
}

} // namespace
} // namespace velloran
