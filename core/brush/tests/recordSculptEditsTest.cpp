/*
 * Checks the path from a brushed guide to stored sculpt keys and back: deriveSculptKeys turns the
 * difference from the fed guide into keys, applySculptKeys rebuilds the shape, and
 * recordSculptEdits does this for the guides a stroke changed. Most record tests apply the stored
 * edits to the fed guides, make a hierarchy of the result, overwrite points there as a brush
 * would, and record. Derivation starts from the fed guides, so they must stay unchanged and the
 * strength must match between applying and recording. The last test compares the concurrent record
 * with a plain loop.
 */
#include "brush/recordSculptEdits.h"

#include "brush/deriveSculptKeys.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "guides/applySculptEdits.h"
#include "guides/sculptGuideHierarchy.h"
#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"
#include "strands/parallelFor.h"

#include "brushFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace velloran {
namespace {

// Guides 2, 5 and 9 of 2, 5 and 9 points standing curved on the scalp.
std::shared_ptr<const GuideSet> fedGuides() {
    // The id doubles as the point count, and the list index differs from both: guides[1] is guide
    // 5 and guides[2] is guide 9.
    auto set = std::make_shared<GuideSet>();
    const std::pair<uint64_t, float> guides[] = {{2, -0.5f}, {5, 0.0f}, {9, 0.5f}};
    for (const auto& [id, x] : guides) {
        std::vector<Vec3f> points;
        for (uint64_t i = 0; i < id; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(id - 1);
            points.push_back({x + 0.1f * t * t, 0.05f * t, 0.4f * t});
        }
        Guide& guide = set->addGuide(id, std::move(points));
        guide.root = {0, 0.25f + 0.1f * x, 0.25f};
    }
    return set;
}

// The fed points bent sideways and stretched, growing toward the tip, root kept.
std::vector<Vec3f> brushedPoints(const std::vector<Vec3f>& fed) {
    // The loop starts at 1 to leave the root exact. At the tip t is 1, so the offset from the root
    // grows by 1.3 and y gains 0.2; halfway it is 1.15 and 0.05.
    std::vector<Vec3f> points = fed;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(points.size() - 1);
        points[i] =
            fed[0] + (fed[i] - fed[0]) * (1.0f + 0.3f * t) + Vec3f{0.0f, 0.2f * t * t, 0.0f};
    }
    return points;
}

// The length of a sets the loop, so b needs at least as many points.
float maxDistance(const std::vector<Vec3f>& a, const std::vector<Vec3f>& b) {
    float worst = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, length(a[i] - b[i]));
    return worst;
}

// Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN, hence the
// clamp. Neither vector may have zero length.
float angleBetween(const Vec3f& a, const Vec3f& b) {
    return std::acos(std::clamp(dot(a, b) / (length(a) * length(b)), -1.0f, 1.0f));
}

// A round trip, so the values of the keys do not matter, only that apply undoes derive. Strengths
// below 0 and above 1 are included because the keys must then hold reversed or reduced changes.
TEST(deriveSculptKeys, AppliedAtTheSameStrengthTheKeysRebuildTheBrushedGuide) {
    const auto fed = fedGuides();
    for (const ScalpMesh* scalp :
         {static_cast<const ScalpMesh*>(nullptr), &brushtest::twoTriangleScalp()})
        for (const float strength : {1.0f, 0.5f, -1.0f, 2.0f})
            for (const Guide& g : fed->guides) {
                const std::vector<Vec3f> brushed = brushedPoints(g.points);
                const auto keys = deriveSculptKeys(g, brushed, strength, scalp);
                ASSERT_EQ(keys.size(), g.points.size() - 1);
                // Relative to the guide's length, so short and long guides are held to the same
                // precision.
                const float tolerance = 1e-5f * polylineLength(brushed.data(), brushed.size());
                EXPECT_LE(maxDistance(applySculptKeys(g, keys, strength, scalp), brushed),
                          tolerance)
                    << "guide " << g.id << " strength " << strength << " scalp "
                    << (scalp != nullptr);
            }
}

TEST(deriveSculptKeys, KeysOfHalfStrengthAppliedAtOneDoubleEveryTurnAndLengthChange) {
    const auto fed = fedGuides();
    const Guide& g = fed->guides[2];
    const std::vector<Vec3f> brushed = brushedPoints(g.points);
    // Keys hold the change at full strength. A segment brushed to 1.1 times its length at 0.5
    // needs a scale of 1.2, since 1 + 0.5 * (1.2 - 1) is 1.1; applied at 1 it becomes 1.2, twice
    // the change.
    const auto keys = deriveSculptKeys(g, brushed, 0.5f, nullptr);
    const std::vector<Vec3f> doubled = applySculptKeys(g, keys, 1.0f, nullptr);
    for (std::size_t j = 0; j + 1 < g.points.size(); ++j) {
        const Vec3f fedSegment = g.points[j + 1] - g.points[j];
        const Vec3f brushedSegment = brushed[j + 1] - brushed[j];
        const Vec3f doubledSegment = doubled[j + 1] - doubled[j];
        EXPECT_NEAR(angleBetween(fedSegment, doubledSegment),
                    2.0f * angleBetween(fedSegment, brushedSegment), 1e-4f)
            << j;
        EXPECT_NEAR(length(doubledSegment) / length(fedSegment),
                    1.0f + 2.0f * (length(brushedSegment) / length(fedSegment) - 1.0f), 1e-4f)
            << j;
    }
}

TEST(deriveSculptKeys, ACollapsedSegmentRecordsALengthThatAppliesBackToZero) {
    const auto fed = fedGuides();
    const Guide& g = fed->guides[1];
    // Shifting every point from index 2 on by the second segment puts point 2 on point 1 and
    // leaves the later segments as they were.
    std::vector<Vec3f> brushed = g.points;
    for (std::size_t i = 2; i < brushed.size(); ++i)
        brushed[i] = brushed[i] - (g.points[2] - g.points[1]);
    for (const float strength : {0.5f, 1.0f, 2.0f}) {
        const auto keys = deriveSculptKeys(g, brushed, strength, nullptr);
        // Applying gives 1 + strength * (scale - 1), which is 0 for this scale. Strength 0.5 needs
        // -1, strength 1 needs 0 and strength 2 needs 0.5, so a negative scale is a valid key.
        EXPECT_FLOAT_EQ(keys[1].lengthScale, 1.0f - 1.0f / strength);
        const std::vector<Vec3f> applied = applySculptKeys(g, keys, strength, nullptr);
        EXPECT_LE(length(applied[2] - applied[1]), 1e-6f) << strength;
        EXPECT_LE(maxDistance(applied, brushed), 1e-5f) << strength;
    }
}

TEST(deriveSculptKeys, IdentityKeysAndRefusals) {
    const auto fed = fedGuides();
    const Guide& g = fed->guides[1];
    EXPECT_TRUE(
        isIdentitySculpt(deriveSculptKeys(g, g.points, 1.0f, &brushtest::twoTriangleScalp())));
    // No keys at all mean no change, just like keys that change nothing.
    EXPECT_TRUE(isIdentitySculpt({}));
    EXPECT_FALSE(isIdentitySculpt({{0.5f, 0, 0, 1}, {0.7f, 0, 2e-6f, 1}}));
    // NaN must not pass as identity, or a broken key would be dropped as if the guide were
    // unchanged.
    EXPECT_FALSE(isIdentitySculpt({{0.5f, 0, 0, std::nanf("")}}));
    Guide still = g;
    // With all points in one place no segment has a direction to turn from, and the answer is an
    // empty list rather than an error.
    still.points.assign(5, Vec3f{0.1f, 0.2f, 0.3f});
    EXPECT_TRUE(deriveSculptKeys(still, g.points, 1.0f, nullptr).empty());
    // 0.0005 already counts as 0: deriving divides the change by the strength, so keys would grow
    // without bound near it.
    EXPECT_EQ(brushtest::thrownMessage([&] { deriveSculptKeys(g, g.points, 0.0005f, nullptr); }),
              "the Sculpt node's strength is 0: raise it to sculpt");
    EXPECT_EQ(brushtest::thrownMessage([&] {
                  deriveSculptKeys(g, {g.points[0], g.points[1]}, 1.0f, nullptr);
              }),
              "a sculpted guide has another point count than its input");
}

// GoogleTest builds a new fixture for each test, so no edits carry over. The fed guides are const
// and shared; scalp only points at an object that brushtest owns.
class RecordSculptEdits : public ::testing::Test {
protected:
    std::shared_ptr<const GuideSet> fed = fedGuides();
    const ScalpMesh* scalp = &brushtest::twoTriangleScalp();
    // The guides as a stroke brushes them: the fed guides under the stored edits.
    std::shared_ptr<GuideHierarchy> brushedFrom(const SculptEdits& stored, float strength) {
        return sculptGuideHierarchy(*applySculptEdits(fed, stored, strength, scalp), "", nullptr);
    }
};

TEST_F(RecordSculptEdits, RecordsBrushedGuidesThatApplyBack) {
    for (const float strength : {1.0f, 0.5f}) {
        SculptEdits edits;
        const auto brushed = brushedFrom(edits, strength);
        // Guide 2 stays as fed, to show that a guide the stroke left alone gets no entry.
        for (const uint64_t id : {5u, 9u})
            brushed->setPoints(id, brushedPoints(brushed->guide(id)->points));
        EXPECT_EQ(recordSculptEdits(edits, *fed, *brushed, strength, scalp),
                  (std::vector<uint64_t>{5, 9}));
        EXPECT_EQ(edits.guides.count(2), 0u);
        const auto applied = applySculptEdits(fed, edits, strength, scalp);
        for (const Guide& g : applied->guides) {
            // The target is the hierarchy's shape, so guide 2 is checked here as well, without any
            // keys.
            const std::vector<Vec3f>& target = brushed->guide(g.id)->points;
            EXPECT_LE(maxDistance(g.points, target),
                      1e-5f * polylineLength(target.data(), target.size()))
                << g.id << " at " << strength;
        }
    }
}

TEST_F(RecordSculptEdits, UntouchedGuidesKeepTheirKeysBitForBit) {
    SculptEdits edits;
    auto brushed = brushedFrom(edits, 0.7f);
    brushed->setPoints(5, brushedPoints(brushed->guide(5)->points));
    brushed->setPoints(9, brushedPoints(brushed->guide(9)->points));
    recordSculptEdits(edits, *fed, *brushed, 0.7f, scalp);
    const std::vector<SculptKey> before = edits.guides.at(9);

    // The second stroke starts from the stored keys as applied, so guide 9 shows its edited shape
    // without having been touched. Deriving its keys again could change their last bits, and
    // repeated strokes would make it drift.
    brushed = brushedFrom(edits, 0.7f);
    brushed->setPoints(5, brushedPoints(brushed->guide(5)->points));
    EXPECT_EQ(recordSculptEdits(edits, *fed, *brushed, 0.7f, scalp), std::vector<uint64_t>{5});
    const std::vector<SculptKey>& after = edits.guides.at(9);
    ASSERT_EQ(after.size(), before.size());
    // Comparing bytes is stricter than comparing floats, which would take 0 and -0 as equal.
    EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(SculptKey)), 0);
}

// Every entry with the same keys, compared bit for bit.
void expectSameKeyBits(const SculptEdits& actual, const SculptEdits& expected,
                       const std::string& label) {
    // Equal sizes plus a lookup of every expected id prove that both hold the same guides. A
    // failed ASSERT leaves only this helper, so the calling test goes on.
    ASSERT_EQ(actual.guides.size(), expected.guides.size()) << label;
    for (const auto& [id, keys] : expected.guides) {
        const auto found = actual.guides.find(id);
        // Must stop here on a missing id, as the next line reads through the iterator.
        ASSERT_NE(found, actual.guides.end()) << label << ": guide " << id;
        ASSERT_EQ(found->second.size(), keys.size()) << label << ": guide " << id;
        EXPECT_EQ(std::memcmp(found->second.data(), keys.data(), keys.size() * sizeof(SculptKey)),
                  0)
            << label << ": guide " << id;
    }
}

// The stroke's start set stands in for re-applying the stored keys: the same ids and key bits
// as the full record, for guides brushed, brushed again, moved whole or brushed back.
TEST_F(RecordSculptEdits, TheStrokesStartSetGivesTheFullRecordBitForBit) {
    SculptEdits stored;
    {
        // Gives guides 5 and 9 an entry and leaves 2 plain, so the cases below cover both kinds.
        auto brushed = brushedFrom(stored, 1.0f);
        brushed->setPoints(5, brushedPoints(brushed->guide(5)->points));
        brushed->setPoints(9, brushedPoints(brushed->guide(9)->points));
        recordSculptEdits(stored, *fed, *brushed, 1.0f, scalp);
    }
    ASSERT_EQ(stored.guides.size(), 2u);
    struct Case {
        const char* name;
        std::function<void(GuideHierarchy&)> brush;
        std::vector<uint64_t> changed;
    };
    const Case cases[] = {
        {"untouched", [](GuideHierarchy&) {}, {}},
        {"a plain guide brushed",
         [](GuideHierarchy& h) { h.setPoints(2, brushedPoints(h.guide(2)->points)); },
         {2}},
        {"an edited guide brushed again",
         [](GuideHierarchy& h) { h.setPoints(5, brushedPoints(h.guide(5)->points)); },
         {5}},
        {"an edited guide moved whole",
         [](GuideHierarchy& h) {
             // A shift of the whole guide keeps every offset from its first point, so it is no
             // sculpt change and the expected list is empty.
             std::vector<Vec3f> moved = h.guide(9)->points;
             for (Vec3f& p : moved)
                 p = p + Vec3f{0.2f, 0.1f, -0.1f};
             h.setPoints(9, moved);
         },
         {}},
        {"an edited guide brushed back",
         [this](GuideHierarchy& h) { h.setPoints(9, fed->guides[2].points); },
         {9}},
    };
    for (const float strength : {1.0f, 0.6f})
        for (const Case& c : cases) {
            const std::string label = std::string(c.name) + " at " + std::to_string(strength);
            const auto start = applySculptEdits(fed, stored, strength, scalp);
            const auto brushed = sculptGuideHierarchy(*start, "", nullptr);
            c.brush(*brushed);
            // Recording edits its argument, so the two ways need a copy each of the same stored
            // keys.
            SculptEdits full = stored;
            SculptEdits quick = stored;
            const std::vector<uint64_t> fullIds =
                recordSculptEdits(full, *fed, *brushed, strength, scalp);
            EXPECT_EQ(fullIds, c.changed) << label;
            // Passing the start set must change neither the ids nor the keys, only where the shape
            // before the stroke comes from.
            EXPECT_EQ(recordSculptEdits(quick, *fed, *brushed, strength, scalp, start.get()),
                      fullIds)
                << label;
            expectSameKeyBits(quick, full, label);
        }
}

// A start set of other guides than the fed ones is not taken for them.
TEST_F(RecordSculptEdits, AStartSetOfOtherGuidesIsNotTrusted) {
    SculptEdits stored;
    stored.guides[5] = {{0.5f, 0.3f, 0.0f, 1.5f}};
    const auto start = applySculptEdits(fed, stored, 1.0f, scalp);
    const auto brushed = sculptGuideHierarchy(*start, "", nullptr);
    // One set lacks guide 9, the other has guides 2 and 5 swapped. Guide 5 is present in both, so
    // finding its id is not enough to accept a set.
    GuideSet shorter = *start;
    shorter.guides.pop_back();
    GuideSet reordered = *start;
    std::swap(reordered.guides[0], reordered.guides[1]);
    // Stand-ins whose guide 5 is the fed one would read as brushed back to the fed shape.
    for (GuideSet* other : {&shorter, &reordered}) {
        for (Guide& g : other->guides)
            if (g.id == 5)
                g.points = fed->guides[1].points;
        SculptEdits edits = stored;
        // Had the set been used, the brushed guide 5 would differ from it and be recorded again.
        // An empty list shows that the stored keys were applied instead.
        EXPECT_TRUE(recordSculptEdits(edits, *fed, *brushed, 1.0f, scalp, other).empty());
        expectSameKeyBits(edits, stored, "other guides");
    }
}

TEST_F(RecordSculptEdits, MovingAWholeGuideRecordsNothingAndBrushingBackRemovesTheEntry) {
    SculptEdits edits;
    auto brushed = brushedFrom(edits, 1.0f);
    std::vector<Vec3f> moved = brushed->guide(5)->points;
    for (Vec3f& p : moved)
        p = p + Vec3f{0.3f, -0.2f, 0.1f};
    brushed->setPoints(5, moved);
    // Points are compared relative to each guide's first point, so moving all of them by the same
    // amount leaves nothing to store.
    EXPECT_TRUE(recordSculptEdits(edits, *fed, *brushed, 1.0f, scalp).empty());
    EXPECT_TRUE(edits.guides.empty());

    edits.guides[5] = {{0.5f, 0.3f, 0.0f, 1.5f}};
    // Built from the fed guides directly, without the stored entry, so guide 5 looks as if brushed
    // back. The derived keys are identity; the entry is erased, yet the id is still returned as
    // changed.
    brushed = sculptGuideHierarchy(*fed, "", nullptr);
    EXPECT_EQ(recordSculptEdits(edits, *fed, *brushed, 1.0f, scalp), std::vector<uint64_t>{5});
    EXPECT_TRUE(edits.guides.empty());
}

TEST_F(RecordSculptEdits, SkipsMismatchedGuidesAndRefusesAZeroStrength) {
    SculptEdits edits;
    auto brushed = brushedFrom(edits, 1.0f);
    // Two points against nine fed ones: the record passes over such a guide, while
    // deriveSculptKeys throws on it.
    brushed->setPoints(9, {{0, 0, 0}, {0, 0, 1}});
    EXPECT_TRUE(recordSculptEdits(edits, *fed, *brushed, 1.0f, scalp).empty());
    brushed->setPoints(5, brushedPoints(brushed->guide(5)->points));
    // The limit holds for the size of the strength, not its sign. Guide 5 is brushed first so that
    // there is something to record, and the edits must still be empty afterwards.
    EXPECT_EQ(brushtest::thrownMessage(
                  [&] { recordSculptEdits(edits, *fed, *brushed, -0.0005f, scalp); }),
              "the Sculpt node's strength is 0: raise it to sculpt");
    EXPECT_TRUE(edits.guides.empty());
    const SculptEdits stored{{{5, {{0.5f, 0.3f, 0.0f, 1.5f}}}}};
    // Compares pointers, not shapes: applying at 0.0005 must still build a new set, although
    // recording refuses that strength.
    EXPECT_NE(applySculptEdits(fed, stored, 0.0005f, scalp), fed);
}

// The record written out one fed guide after another on the calling thread.
std::vector<uint64_t> recordOneByOne(SculptEdits& edits, const GuideSet& fed,
                                     const GuideHierarchy& brushed, float strength,
                                     const ScalpMesh* scalp) {
    std::vector<uint64_t> changed;
    for (const Guide& g : fed.guides) {
        const HierarchyGuide* h = brushed.guide(g.id);
        // Guides that are gone, have another point count or have no segment are passed over and
        // keep any stored entry.
        if (h == nullptr || h->points.size() != g.points.size() || g.points.size() < 2)
            continue;
        const auto stored = edits.guides.find(g.id);
        // The shape the guide had before the stroke, which the brushed points are measured
        // against.
        const std::vector<Vec3f> current =
            stored == edits.guides.end() ? g.points
                                         : applySculptKeys(g, stored->second, strength, scalp);
        // One ten-thousandth of the length: a guide 0.4 long has to change by more than 0.00004 at
        // some point.
        const float tolerance = polylineLength(current.data(), current.size()) * 1e-4f;
        bool moved = false;
        for (std::size_t i = 1; i < current.size(); ++i) {
            // Each side is taken from its own first point, which cancels a move of the whole
            // guide.
            const Vec3f d = (h->points[i] - h->points[0]) - (current[i] - current[0]);
            moved = moved || dot(d, d) > tolerance * tolerance;
        }
        if (!moved)
            continue;
        // Derived from the fed guide and not from the current shape, so the new keys replace the
        // old ones instead of adding to them.
        std::vector<SculptKey> keys = deriveSculptKeys(g, h->points, strength, scalp);
        if (isIdentitySculpt(keys))
            edits.guides.erase(g.id);
        else
            edits.guides.insert_or_assign(g.id, std::move(keys));
        // Reported for an erased entry too, in the order of the fed guides.
        changed.push_back(g.id);
    }
    return changed;
}

// 3000 guides of 3 to 8 points, every third with stored keys, brushed, moved whole, brushed back
// to the fed shape or given another point count in a pattern that cuts across the pool's chunks.
TEST(ConcurrentRecordSculptEdits, MatchesOneGuideAfterAnotherAtAnyThreadCount) {
    const ScalpMesh* scalp = &brushtest::twoTriangleScalp();
    auto fed = std::make_shared<GuideSet>();
    SculptEdits stored;
    for (uint64_t k = 0; k < 3000; ++k) {
        // Point counts run 3 to 8 in turn, and the guides stand in 50 rows of 60. Guide k has id k
        // + 1, so fed->guides[k] below is the same guide.
        const std::size_t count = 3 + k % 6;
        const float x = -0.8f + 1.6f * static_cast<float>(k % 60) / 60.0f;
        const float y = -0.8f + 1.6f * static_cast<float>(k / 60) / 50.0f;
        std::vector<Vec3f> points;
        for (std::size_t i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(count - 1);
            points.push_back({x + 0.1f * t * t, y + 0.05f * t, 0.4f * t});
        }
        fed->addGuide(k + 1, std::move(points)).root = {static_cast<int>(k % 2), 0.3f, 0.3f};
        // Two keys serve guides of 2 to 7 segments, so stored keys need not match the segments one
        // to one.
        if (k % 3 == 0)
            stored.guides[k + 1] = {{0.2f, 0.1f * static_cast<float>(k % 5), 0.0f, 1.2f},
                                    {0.8f, 0.0f, -0.2f, 0.9f}};
    }
    const auto start = applySculptEdits(fed, stored, 0.8f, scalp);
    const auto brushed = sculptGuideHierarchy(*start, "", nullptr);
    for (uint64_t k = 0; k < 3000; ++k) {
        const uint64_t id = k + 1;
        std::vector<Vec3f> points = brushed->guide(id)->points;
        // The first matching rule wins: 77 divides by 7 and 11 and is brushed, not moved.
        if (k % 7 == 0) {
            brushed->setPoints(id, brushedPoints(points));
        } else if (k % 11 == 0) {
            for (Vec3f& p : points)
                p = p + Vec3f{0.2f, 0.1f, -0.1f};
            brushed->setPoints(id, points);
        } else if (k % 13 == 0) {
            // Changes something only where keys were stored: 39 loses its entry, while 13 had none
            // and stays as it was.
            brushed->setPoints(id, fed->guides[k].points);
        } else if (k % 17 == 0) {
            // Every guide has at least 3 points, so two are always a mismatch and the record skips
            // it.
            brushed->setPoints(id, {points.front(), points.back()});
        }
    }
    SculptEdits expected = stored;
    const std::vector<uint64_t> expectedIds = recordOneByOne(expected, *fed, *brushed, 0.8f, scalp);
    // Keeps the comparison from passing on an almost empty result. The multiples of 7 from 0 to
    // 2996 alone make 429 brushed guides.
    EXPECT_GT(expectedIds.size(), 400u);
    for (const std::size_t threads : {1, 2, 8}) {
        setThreadCount(threads);
        for (const GuideSet* applied : {static_cast<const GuideSet*>(nullptr), start.get()}) {
            const std::string label = std::to_string(threads) + " threads" +
                                      (applied != nullptr ? " with the start set" : "");
            // Each run starts from the stored edits again, since the one before has already
            // changed its copy.
            SculptEdits edits = stored;
            EXPECT_EQ(recordSculptEdits(edits, *fed, *brushed, 0.8f, scalp, applied), expectedIds)
                << label;
            expectSameKeyBits(edits, expected, label);
        }
    }
    // The count set in the loop would otherwise stay in force after this test.
    setThreadCount(0);
}

} // namespace
} // namespace velloran
