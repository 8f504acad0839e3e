/*
 * Tests how corrective layers get their weight over time and how their offsets bend a groom. Small
 * cases on a straight guide pin single rules: the common prefix, skipped guides, zero weights and
 * the width scale. The last test compares blendAt on a three-level groom with a plain serial
 * version written out here, at several thread counts and bit for bit. For that, one helper builds
 * the groom, another fills layers for it, and a third narrows the layers to chosen levels.
 */
#include "guides/Correctives.h"

#include "guides/GuideHierarchy.h"
#include "hierarchyFixtures.h"
#include "mesh/ScalpMesh.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_set>
#include <utility>

namespace velloran {
namespace {

using testkit::addTestChild;
using testkit::addTestGroup;
using testkit::addTestGuide;

// Fades stay at their default of 0.5, so the layer counts between 9.5 and 10.5 and is 0 at both
// borders.
CorrectiveLayer keyedLayer() {
    CorrectiveLayer layer;
    layer.time = 10;
    layer.weight = 0.8f;
    return layer;
}

// Without a curve the weight ramps linearly over the fades: at 9.75 half of the 0.5 fade has
// passed, giving 0.8 * 0.5 = 0.4. Holding replaces the ramp on its side by the full weight.
TEST(Correctives, LayerWeightOverTime) {
    CorrectiveLayer held = keyedLayer();
    held.holdBefore = true;
    CorrectiveLayer sharp = keyedLayer();
    sharp.fadeIn = 0;
    CorrectiveLayer curved = keyedLayer();
    // A curve takes over from key time, fades and weight: at 2, midway between 0.2 and 1.0, the
    // result is 0.6, not scaled by 0.8. Outside its keys the end values hold.
    curved.weightCurve = {{1, 0.2f}, {3, 1.0f}};
    CorrectiveLayer stepped;
    // Two keys at the same time make a step. The later one counts at time 1 itself, the earlier
    // one just before it.
    stepped.weightCurve = {{0, 0}, {1, 0.2f}, {1, 0.8f}, {2, 1}};
    CorrectiveLayer disabled = curved;
    disabled.enabled = false;

    struct Case {
        const char* what;
        // A reference, so the layers have to be locals that outlive the table.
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
    // Layers alone do not count as content; only an offsets entry does, and the next line shows
    // that one without any vectors is enough.
    EXPECT_TRUE(correctives.empty());
    correctives.find("b")->offsets[4] = {};
    EXPECT_FALSE(correctives.empty());
    EXPECT_EQ(std::as_const(correctives).find("b"), &correctives.layers[1]);
    EXPECT_EQ(correctives.find("B"), nullptr);
}

// The slot's weight replaces both key and curve, so layer 0 gives 0.25 far before and after its
// key at 10. Layer 1 has no slot and must stay equal to its original, although the callback would
// offer it 1.0.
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
    // On a straight guide the tangent is +z at every point, so tests can read an offset along the
    // tangent directly from z.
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
    // Held on both sides, the layer has the given weight at any time, so the tests can blend at 0.
    // Only guide 1 gets offsets; the child can move solely by following it.
    Correctives correctives;
    CorrectiveLayer& layer = correctives.layers.emplace_back();
    layer.weight = weight;
    layer.holdBefore = layer.holdAfter = true;
    layer.offsets[1] = std::vector<Vec3f>(count, Vec3f{0, 0, 0.5f});
    return correctives;
}

// The guide has 10 points. With 3 offsets only points 0 to 2 move, by 0.5 * 0.5 = 0.25; with 12
// all points move and the two surplus offsets are ignored.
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
        // Only a difference is asked for here; the exact shape of descendants is covered by the
        // comparison with the serial blend.
        EXPECT_FALSE(testkit::sameBits(h.guide(2)->points, childBefore)) << count;
    }
}

// Three ways to contribute nothing: a skipped id, a weight of 0 and an id the groom lacks. Points
// must keep their exact bits, since even re-deriving them could change the rounding.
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
    // Taken after the scale is set, so the difference holds the blend alone: 0.5 at weight 1 and
    // scale 2 moves a point by 1.0.
    const std::vector<Vec3f> before = h.guide(1)->points;
    tangentLayer(10, 1).blendAt(h, 0, nullptr, nullptr);
    EXPECT_NEAR(h.guide(1)->points[4].z - before[4].z, 1.0f, 1e-5f);
}

// 150 primaries on the dome with a child each and a grandchild under every second child, so
// every level runs on the pool; every third primary has a ribbon tube, and one has a single point.
GuideHierarchy threeLevelGroom() {
    // Ids tell the level: primaries are 1 to 150 and the single-point guide 500, children 1000 to
    // 1149, grandchildren the even ids from 2000 to 2148. The groom is returned without a refresh,
    // so the caller has to do that with its scalp.
    GuideHierarchy h;
    addTestGroup(h, 1, "primaries");
    addTestGroup(h, 2, "children", 1);
    addTestGroup(h, 3, "grandchildren", 2);
    for (uint64_t p = 0; p < 150; ++p) {
        // A grid of 15 columns and 10 rows, with x from -0.6 to 0.52 and y from -0.4 to 0.32.
        const float x = -0.6f + 0.08f * static_cast<float>(p % 15);
        const float y = -0.4f + 0.08f * static_cast<float>(p / 15);
        // The reference is used only before the next guide is added, as adding may move the stored
        // guides.
        HierarchyGuide& g = addTestGuide(h, 1 + p, 1, testkit::curvedStrand(x, y, 0.3f, 8));
        if (p % 3 == 0) {
            g.tube.shape = 1;
            g.tube.aspect = {0.4f};
        }
    }
    addTestGuide(h, 500, 1, {Vec3f{0.0f, 0.5f, 0.4f}});
    for (uint64_t p = 0; p < 150; ++p) {
        // The angle grows by 0.7 per primary, which spreads the children around their parents
        // instead of lining them up.
        const float a = 0.7f * static_cast<float>(p);
        addTestChild(h, 1000 + p, 2, 1 + p, 0.5f * std::cos(a), 0.5f * std::sin(a));
        if (p % 2 == 0)
            addTestChild(h, 2000 + p, 3, 1000 + p, 0.3f * std::sin(a), 0.3f * std::cos(a));
    }
    return h;
}

// Three layers over guides of every level: offsets shorter and longer than the guides, an empty
// entry, one layer weighted 0 at the time and ids the groom does not have.
Correctives threeLayersOver(const GuideHierarchy& h) {
    Correctives c;
    for (int l = 0; l < 4; ++l) {
        CorrectiveLayer& layer = c.layers.emplace_back();
        // At second 1 layers 0 to 2 weigh 0.4, 0.7 and 1.0. Layer 3 is keyed at 5 and has not
        // begun to fade in, so its offsets must have no effect.
        layer.time = l == 3 ? 5.0 : 1.0;
        layer.weight = 0.4f + 0.3f * static_cast<float>(l);
    }
    for (std::size_t g = 0; g < h.guides.size(); ++g) {
        const uint64_t id = h.guides[g].id;
        for (std::size_t l = 0; l < c.layers.size(); ++l) {
            // Leaves gaps so that guides differ in the layers they appear in: guide 0 is missing
            // from layers 0 and 3, guide 1 from layer 2.
            if ((g + l) % 3 == 0)
                continue;
            // The lookup creates the entry even when the count is 0, which gives every seventh
            // guide entries without vectors. Other counts run from 3 to 11, around the 8 points of
            // a primary.
            std::vector<Vec3f>& offsets = c.layers[l].offsets[id];
            const std::size_t count = g % 7 == 0 ? 0 : 3 + (g + l) % 9;
            for (std::size_t i = 0; i < count; ++i) {
                const float t = static_cast<float>(i + l);
                offsets.push_back({0.01f * std::sin(t), 0.02f * std::cos(t), 0.005f * t});
            }
        }
    }
    c.layers[0].offsets[99999] = {Vec3f{1, 1, 1}};
    return c;
}

// The blend written out one guide after another: each level's guides in ascending id order,
// the layers' offsets added in the guide's frames, its descendants re-derived after each level.
void blendOneByOne(const Correctives& c, GuideHierarchy& h, double seconds, const ScalpMesh* scalp,
                   const std::unordered_set<uint64_t>& skip) {
    // The ordered containers fix the sequence: levels from the top down, ids ascending and without
    // duplicates when several layers name the same guide.
    std::map<int, std::set<uint64_t>> levels;
    for (const CorrectiveLayer& layer : c.layers)
        if (layer.weightAt(seconds) > 0.0f)
            for (const auto& [id, offsets] : layer.offsets)
                if (const HierarchyGuide* g = h.guide(id))
                    levels[h.groupLevel(g->group)].insert(id);
    for (const auto& [level, ids] : levels) {
        std::vector<uint64_t> changed;
        for (const uint64_t id : ids) {
            const HierarchyGuide& g = *h.guide(id);
            if (skip.count(id) != 0 || g.points.size() < 2)
                continue;
            // Frames are taken once, before any offset is added, so each layer's offsets are read
            // in the undeformed guide's frames rather than in those bent by earlier layers.
            const std::vector<StrandFrame> frames = g.frames();
            // Offsets gather in a copy, and the guide itself changes only once, through
            // reshapeGuide.
            std::vector<Vec3f> points = g.points;
            bool contributed = false;
            for (const CorrectiveLayer& layer : c.layers) {
                const float w = layer.weightAt(seconds);
                const auto entry = layer.offsets.find(id);
                // The negated test also passes over a NaN weight.
                if (!(w > 0.0f) || entry == layer.offsets.end())
                    continue;
                // Set before the loop, so an entry without vectors still counts and the guide is
                // reshaped with its own points.
                contributed = true;
                for (std::size_t i = 0; i < std::min(entry->second.size(), points.size()); ++i) {
                    const Vec3f& o = entry->second[i];
                    points[i] += (frames[i].normal * o.x + frames[i].binormal * o.y +
                                  frames[i].tangent * o.z) *
                                 (w * h.widthScale());
                }
            }
            if (contributed) {
                h.reshapeGuide(id, std::move(points));
                changed.push_back(id);
            }
        }
        // Has to happen before the next level starts: children must follow their moved parents
        // first, because their own offsets are read in the frames they have afterwards.
        if (!changed.empty())
            h.refreshDescendants(scalp, changed);
    }
}

// The layers' entries for the guides of the listed levels alone.
Correctives onLevels(Correctives c, const GuideHierarchy& h, const std::set<int>& levels) {
    for (CorrectiveLayer& layer : c.layers)
        std::erase_if(layer.offsets, [&](const auto& entry) {
            // Ids the groom lacks are kept in all cases, so blending has to cope with them
            // whatever levels are chosen.
            const HierarchyGuide* g = h.guide(entry.first);
            return g != nullptr && levels.count(h.groupLevel(g->group)) == 0;
        });
    return c;
}

// The result must not depend on the thread count, so points, frames and roots are compared by bits
// or equality with no tolerance. Each case picks levels that differ in which guides move by
// offsets and which only follow.
TEST(ConcurrentCorrectives, BlendMatchesOneGuideAfterAnotherAtAnyThreadCount) {
    const ScalpMesh scalp = testkit::curvedScalp(8, 0.1f);
    GuideHierarchy base = threeLevelGroom();
    base.setWidthScale(1.5f);
    base.refresh(&scalp);
    // A locked child keeps its points but still re-derives on the scalp below a moved primary.
    GuideHierarchy locked = base;
    // Guides 1004 and 1007 are children of primaries 5 and 8, and 2006 is a grandchild under 1006.
    // As 5 is also in the skip set, 1004 is met both with and without offsets on its parent.
    locked.lockGuide(1004);
    locked.lockGuide(1007);
    locked.lockGuide(2006);
    // A child following another child of its own group: the one-pass walk does not apply.
    GuideHierarchy sideways = base;
    // Guide 3000 hangs on 1002 within group 2, and 3001 follows it in group 3, so a change has to
    // travel through the extra link.
    addTestChild(sideways, 3000, 2, 1002, 0.2f, -0.1f);
    addTestChild(sideways, 3001, 3, 3000, -0.2f, 0.1f);
    sideways.refresh(&scalp);
    const std::set<int> everyLevel{0, 1, 2};
    const struct {
        const char* name;
        const GuideHierarchy* groom;
        std::set<int> levels;
    } cases[] = {
        {"every level", &base, everyLevel},
        {"primaries alone", &base, {0}},
        {"primaries and grandchildren", &base, {0, 2}},
        {"children alone", &base, {1}},
        {"locked children", &locked, everyLevel},
        {"a link within a level", &sideways, everyLevel},
    };
    // One guide from each level: a primary, a child and a grandchild.
    const std::unordered_set<uint64_t> skip{5, 1003, 2004};
    for (const auto& c : cases)
        for (const bool withSkip : {false, true}) {
            const Correctives correctives = onLevels(threeLayersOver(*c.groom), *c.groom, c.levels);
            // Computed once per case, since the serial version does not depend on the thread
            // count.
            GuideHierarchy expected = *c.groom;
            blendOneByOne(correctives, expected, 1.0, &scalp,
                          withSkip ? skip : std::unordered_set<uint64_t>{});
            for (const std::size_t threads : {1, 2, 8}) {
                setThreadCount(threads);
                GuideHierarchy blended = *c.groom;
                correctives.blendAt(blended, 1.0, &scalp, withSkip ? &skip : nullptr);
                ASSERT_EQ(blended.guides.size(), expected.guides.size()) << c.name;
                EXPECT_EQ(blended.hash(), expected.hash())
                    << c.name << " at " << threads << " threads";
                // Guards against an empty success: two grooms that both stayed put would match as
                // well. Of the base groom's 376 guides more than 125 must differ from the start.
                std::size_t moved = 0;
                for (std::size_t g = 0; g < blended.guides.size(); ++g) {
                    const HierarchyGuide& a = blended.guides[g];
                    const HierarchyGuide& b = expected.guides[g];
                    EXPECT_TRUE(testkit::sameBits(a.points, b.points))
                        << c.name << ": guide " << a.id << " at " << threads << " threads";
                    EXPECT_TRUE(testkit::sameBits(std::vector<Vec3f>{a.frameUp, a.rootNormal},
                                                  std::vector<Vec3f>{b.frameUp, b.rootNormal}))
                        << c.name << ": guide " << a.id << " at " << threads << " threads";
                    EXPECT_EQ(a.root, b.root) << c.name << ": guide " << a.id;
                    moved += testkit::sameBits(a.points, c.groom->guides[g].points) ? 0 : 1;
                }
                EXPECT_GT(moved, blended.guides.size() / 3) << c.name << " at " << threads;
            }
        }
    // The loop leaves the count at 8, which would otherwise carry over to tests that run later.
    setThreadCount(0);
}

} // namespace
} // namespace velloran
