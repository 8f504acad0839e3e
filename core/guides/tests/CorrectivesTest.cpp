#include "guides/Correctives.h"

#include "guides/GuideHierarchy.h"
#include "hierarchyFixtures.h"

#include <gtest/gtest.h>

#include <utility>

namespace velloran {
namespace {

using testkit::addTestChild;
using testkit::addTestGroup;
using testkit::addTestGuide;

CorrectiveLayer keyedLayer() {
    CorrectiveLayer layer;
    layer.time = 10;
    layer.weight = 0.8f;
    return layer;
}

TEST(Correctives, LayerWeightOverTime) {
    CorrectiveLayer held = keyedLayer();
    held.holdBefore = true;
    CorrectiveLayer sharp = keyedLayer();
    sharp.fadeIn = 0;
    CorrectiveLayer curved = keyedLayer();
    curved.weightCurve = {{1, 0.2f}, {3, 1.0f}};
    CorrectiveLayer stepped;
    stepped.weightCurve = {{0, 0}, {1, 0.2f}, {1, 0.8f}, {2, 1}};
    CorrectiveLayer disabled = curved;
    disabled.enabled = false;

    struct Case {
        const char* what;
        const CorrectiveLayer& layer;
        double time;
        float expected;
    };
    const CorrectiveLayer keyed = keyedLayer();
    const Case cases[] = {
        {"at the key", keyed, 10, 0.8f},
        {"half way in", keyed, 9.75, 0.4f},
        {"half way out", keyed, 10.25, 0.4f},
        {"fade start", keyed, 9.5, 0},
        {"before", keyed, 3, 0},
        {"after", keyed, 10.5, 0},
        {"held before", held, -100, 0.8f},
        {"held, fading after", held, 10.25, 0.4f},
        {"no fade, at the key", sharp, 10, 0.8f},
        {"no fade, just before", sharp, 9.999, 0},
        {"curve before", curved, 0, 0.2f},
        {"curve between", curved, 2, 0.6f},
        {"curve after", curved, 4, 1.0f},
        {"step at its time", stepped, 1, 0.8f},
        {"just before the step", stepped, 0.999999, 0.2f},
        {"disabled curve", disabled, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.layer.weightAt(c.time), c.expected, 1e-5f) << c.what;
}

TEST(Correctives, FindsLayersAndKnowsWhenEmpty) {
    Correctives correctives;
    EXPECT_TRUE(correctives.empty());
    correctives.layers = {CorrectiveLayer{}, CorrectiveLayer{}};
    correctives.layers[0].name = "a";
    correctives.layers[1].name = "b";
    EXPECT_TRUE(correctives.empty());
    correctives.find("b")->offsets[4] = {};
    EXPECT_FALSE(correctives.empty());
    EXPECT_EQ(std::as_const(correctives).find("b"), &correctives.layers[1]);
    EXPECT_EQ(correctives.find("B"), nullptr);
}

TEST(Correctives, SlotWeightsHoldAtEveryTime) {
    std::vector<CorrectiveLayer> layers{keyedLayer(), keyedLayer()};
    layers[0].slot = 2;
    layers[0].weightCurve = {{0, 0.1f}};
    applySlotWeights(layers, [](int32_t slot) { return slot == 2 ? 0.25f : 1.0f; });
    EXPECT_EQ(layers[0].weightAt(-50), 0.25f);
    EXPECT_EQ(layers[0].weightAt(50), 0.25f);
    EXPECT_EQ(layers[1], keyedLayer());
}

// A straight primary along +z from the origin with a child beside it.
GuideHierarchy straightPair() {
    GuideHierarchy h;
    addTestGroup(h, 1, "primaries");
    addTestGroup(h, 2, "children", 1);
    std::vector<Vec3f> points;
    for (int i = 0; i < 10; ++i)
        points.push_back({0, 0, 0.1f * static_cast<float>(i)});
    addTestGuide(h, 1, 1, points);
    addTestChild(h, 2, 2, 1, 0.05f, 0);
    h.refresh(nullptr);
    return h;
}

// The offset along the frame's tangent moves a point of the straight guide along z.
Correctives tangentLayer(std::size_t count, float weight) {
    Correctives correctives;
    CorrectiveLayer& layer = correctives.layers.emplace_back();
    layer.weight = weight;
    layer.holdBefore = layer.holdAfter = true;
    layer.offsets[1] = std::vector<Vec3f>(count, Vec3f{0, 0, 0.5f});
    return correctives;
}

TEST(Correctives, BlendMovesTheCommonPrefixAndTheChildrenFollow) {
    for (const std::size_t count : {std::size_t{3}, std::size_t{12}}) {
        GuideHierarchy h = straightPair();
        const std::vector<Vec3f> before = h.guide(1)->points;
        const std::vector<Vec3f> childBefore = h.guide(2)->points;
        tangentLayer(count, 0.5f).blendAt(h, 0, nullptr, nullptr);
        const std::vector<Vec3f>& after = h.guide(1)->points;
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_NEAR(after[i].z - before[i].z, i < count ? 0.25f : 0.0f, 1e-5f)
                << count << " offsets, point " << i;
        EXPECT_FALSE(testkit::sameBits(h.guide(2)->points, childBefore)) << count;
    }
}

TEST(Correctives, BlendSkipsGuidesAndLayersWithoutWeight) {
    GuideHierarchy skipped = straightPair();
    const std::vector<Vec3f> before = skipped.guide(1)->points;
    const std::unordered_set<uint64_t> skip{1};
    tangentLayer(10, 1).blendAt(skipped, 0, nullptr, &skip);
    EXPECT_TRUE(testkit::sameBits(skipped.guide(1)->points, before));

    GuideHierarchy weightless = straightPair();
    tangentLayer(10, 0).blendAt(weightless, 0, nullptr, nullptr);
    EXPECT_TRUE(testkit::sameBits(weightless.guide(1)->points, before));

    GuideHierarchy unknown = straightPair();
    Correctives other = tangentLayer(10, 1);
    other.layers[0].offsets = {{99, {Vec3f{1, 1, 1}}}};
    other.blendAt(unknown, 0, nullptr, nullptr);
    EXPECT_EQ(unknown.hash(), straightPair().hash());
}

TEST(Correctives, BlendScalesOffsetsByTheWidthScale) {
    GuideHierarchy h = straightPair();
    h.setWidthScale(2);
    const std::vector<Vec3f> before = h.guide(1)->points;
    tangentLayer(10, 1).blendAt(h, 0, nullptr, nullptr);
    EXPECT_NEAR(h.guide(1)->points[4].z - before[4].z, 1.0f, 1e-5f);
}

} // namespace
} // namespace velloran
