/*
 * Checks the core of GuideHierarchy: group levels, lookup by id, new ids, the cached content hash,
 * and attributes inherited through parent guides. Tests often write straight to the public groups
 * and guides, which updates neither the index nor the cached hash, so they call rebuildIndex() or
 * invalidateHash() where a fresh result is needed. Several build broken input on purpose, such as
 * parent loops, missing parents and duplicate ids, to show that walks still end. The last two
 * tests run const queries on several threads.
 */
#include "guides/GuideHierarchy.h"

#include "guides/CustomTubeShape.h"
#include "guides/tests/hierarchyFixtures.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <thread>

namespace velloran {
namespace {

using testkit::addTestGroup;
using testkit::addTestGuide;

// Root "a" (1) with child group "b" (2) and grandchild "c" (3); a primary guide 10 with a child
// 20 and a grandchild 30.
GuideHierarchy threeLevels() {
    GuideHierarchy h;
    addTestGroup(h, 1, "a");
    addTestGroup(h, 2, "b", 1);
    addTestGroup(h, 3, "c", 2);
    addTestGuide(h, 10, 1, {{0, 0, 0}, {0, 0, 1}});
    addTestGuide(h, 20, 2, {{0.1f, 0, 0}, {0.1f, 0, 1}}, 10);
    addTestGuide(h, 30, 3, {{0.2f, 0, 0}, {0.2f, 0, 0.5f}, {0.2f, 0, 1}}, 20);
    return h;
}

// The hash is still the cached one: a change made behind its back does not show.
bool hashIsCached(GuideHierarchy& h) {
    const uint64_t before = h.hash();
    // Writes to the point directly, without telling the hierarchy, so an equal hash can only have
    // come from the cache. Needs at least one guide with at least one point.
    h.guides.front().points.front().x += 1.0f;
    const bool cached = h.hash() == before;
    // Puts the point back and drops the cache, so the caller's next hash is computed from the
    // content. With the fixture's first x of 0 the shift undoes itself exactly.
    h.guides.front().points.front().x -= 1.0f;
    h.invalidateHash();
    return cached;
}

TEST(GuideHierarchy, EmptyHierarchy) {
    GuideHierarchy h;
    EXPECT_EQ(h.maxLevel(), -1);
    EXPECT_TRUE(h.attributeNames().empty());
    // Ids start at 1, which leaves 0 free to mean "none", as in a group without a parent or a name
    // that groupId() does not find.
    EXPECT_EQ(h.nextGroupId, 1u);
    EXPECT_EQ(h.nextGuideId, 1u);
    EXPECT_EQ(h.widthScale(), 1.0f);
    const uint64_t first = h.hash();
    EXPECT_EQ(h.hash(), first);
    EXPECT_EQ(GuideHierarchy().hash(), first);
    // The group count, the scalp topology and the guide count.
    EXPECT_EQ(first, hashCombine(hashCombine(hashMix(0), uint64_t{0}), uint64_t{0}));
    // Warnings and the id counter differ here, yet the hash must match that of an untouched
    // hierarchy.
    GuideHierarchy other;
    other.warnings.push_back("read warnings are not content");
    other.nextGuideId = 9;
    EXPECT_EQ(other.hash(), first);
}

TEST(GuideHierarchy, GroupLevels) {
    GuideHierarchy h = threeLevels();
    // Its parent 99 does not exist, so the group counts as a root, at level 0.
    addTestGroup(h, 4, "orphan", 99);
    // Groups 5, 6 and 7 name each other as parents in a ring. Walking up from 5 goes 6, 7, 5 and
    // never meets a root, so the level is -1, the same answer as for the unknown group 42.
    addTestGroup(h, 5, "loopA", 6);
    addTestGroup(h, 6, "loopB", 7);
    addTestGroup(h, 7, "loopC", 5);
    const struct {
        uint32_t id;
        int level;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 0}, {5, -1}, {6, -1}, {42, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(h.groupLevel(c.id), c.level) << "group " << c.id;
    // Group "c" sets the maximum; the groups in the ring do not add to it.
    EXPECT_EQ(h.maxLevel(), 2);
    EXPECT_EQ(h.groupId("c"), 3u);
    EXPECT_EQ(h.groupId("C"), 0u);
    EXPECT_EQ(h.group(4)->name, "orphan");
    EXPECT_EQ(h.group(42), nullptr);
}

TEST(GuideHierarchy, GroupOfIdZeroDoesNotMakeRootGroupsLoop) {
    GuideHierarchy h;
    // Parent 0 means "no parent" even when a group has the id 0. If the walk looked up group 0
    // instead, that group would be its own parent and both groups would seem to be in a loop.
    addTestGroup(h, 0, "zero");
    addTestGroup(h, 1, "root");
    EXPECT_EQ(h.groupLevel(0), 0);
    EXPECT_EQ(h.groupLevel(1), 0);
}

TEST(GuideHierarchy, LookupsAndIndex) {
    GuideHierarchy h = threeLevels();
    // A guide without points is still indexed and listed under its group and parent.
    addTestGuide(h, 40, 3, {}, 20);
    EXPECT_EQ(h.guide(20)->group, 2u);
    EXPECT_EQ(h.guide(21), nullptr);
    EXPECT_EQ(h.guidesInGroup(3), (std::vector<uint64_t>{30, 40}));
    EXPECT_EQ(h.childGuides(20), (std::vector<uint64_t>{30, 40}));
    EXPECT_TRUE(h.childGuides(30).empty());
    // Two guides of one id: the later wins.
    h.guides[3].id = 30;
    h.rebuildIndex();
    EXPECT_EQ(h.guide(30), &h.guides[3]);
    // Takes positions, not ids. Parents come before children, and guides of one level keep the
    // order given: 3 stays ahead of 2.
    EXPECT_EQ(h.orderByLevel({3, 2, 1, 0}), (std::vector<std::size_t>{0, 1, 3, 2}));
}

TEST(GuideHierarchy, NewGuideIdTakesTheFirstFreeId) {
    GuideHierarchy h;
    addTestGroup(h, 1, "a");
    for (const uint64_t id : {1, 2, 4})
        addTestGuide(h, id, 1, {});
    // Ids 1 and 2 are used, so 3 is the first gap and the counter moves to 4. That one is used as
    // well, so the next call goes on to 5 and leaves the counter at 6.
    EXPECT_EQ(h.newGuideId(), 3u);
    EXPECT_EQ(h.nextGuideId, 4u);
    EXPECT_EQ(h.newGuideId(), 5u);
    EXPECT_EQ(h.nextGuideId, 6u);
}

TEST(GuideHierarchy, WidthScaleKeepsOnlyPositiveFiniteValues) {
    const double huge = 1e300; // infinite once narrowed to the stored float
    const struct {
        float given;
        float stored;
    } cases[] = {{0.0f, 1.0f},
                 {-2.0f, 1.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 1.0f},
                 {static_cast<float>(huge), 1.0f},
                 {2.5f, 2.5f}};
    for (const auto& c : cases) {
        GuideHierarchy h;
        // Starts from 3 so that a refused value falling back to 1 can be told from one that merely
        // leaves the old scale in place.
        h.setWidthScale(3.0f);
        h.setWidthScale(c.given);
        EXPECT_EQ(h.widthScale(), c.stored) << c.given;
    }
    GuideHierarchy h = threeLevels();
    const uint64_t unscaled = h.hash();
    h.setWidthScale(2.0f);
    EXPECT_NE(h.hash(), unscaled);
    h.setWidthScale(2.0f);
    EXPECT_TRUE(hashIsCached(h)) << "the same scale again keeps the hash";
    // A scale of 1 has to hash like a hierarchy whose scale was never set.
    h.setWidthScale(1.0f);
    EXPECT_EQ(h.hash(), unscaled);
}

TEST(GuideHierarchy, EditGuideInvalidatesEvenForAnUnknownId) {
    GuideHierarchy h = threeLevels();
    const uint64_t before = h.hash();
    h.guides[0].points[1].z = 2.0f; // behind the cache's back
    EXPECT_EQ(h.hash(), before);
    // There is no guide to hand out, but the cache is dropped all the same, so the point written
    // above shows up in the next hash.
    EXPECT_EQ(h.editGuide(12345), nullptr);
    EXPECT_NE(h.hash(), before);
    ASSERT_NE(h.editGuide(10), nullptr);
    EXPECT_EQ(h.editGuide(10)->id, 10u);
}

TEST(GuideHierarchy, HashSeesContentButNotDisplayOrBookkeeping) {
    // The base comes from a separate hierarchy, and each change below gets its own new one, so a
    // difference can only be due to that change.
    const uint64_t base = threeLevels().hash();
    const auto shape = makeCustomTubeShape("leaf", {{-1, -1}, {1, -1}, {0, 1}}, false);
    // One entry for each kind of content the hash has to notice. The lambdas write to the fields
    // directly, so the loop asks for a recomputed hash before comparing.
    const std::vector<std::pair<const char*, std::function<void(GuideHierarchy&)>>> changes = {
        {"a point", [](GuideHierarchy& h) { h.guides[2].points[1].y = 0.01f; }},
        {"a group name", [](GuideHierarchy& h) { h.groups[1].name = "B"; }},
        {"a group parent", [](GuideHierarchy& h) { h.groups[2].parent = 1; }},
        {"the scalp topology", [](GuideHierarchy& h) { h.scalpTopology = 5; }},
        {"a guide's parent", [](GuideHierarchy& h) { h.guides[2].parent = 10; }},
        {"locked", [](GuideHierarchy& h) { h.guides[1].locked = true; }},
        {"the root", [](GuideHierarchy& h) { h.guides[0].root.v = 0.5f; }},
        {"frameUp",
         [](GuideHierarchy& h) {
             h.guides[0].frameUp = {0, 1, 0};
         }},
        {"a tube width", [](GuideHierarchy& h) { h.guides[0].tube.width[1] = 0.2f; }},
        {"the roll",
         [](GuideHierarchy& h) {
             h.guides[0].tube.extraTwist = {0.1f, 0.2f};
         }},
        {"an attribute", [](GuideHierarchy& h) { h.guides[0].attributes["clump"] = 1; }},
        {"a point attribute",
         [](GuideHierarchy& h) { h.guides[0].pointAttributes["clump"] = {1}; }},
        {"offsets",
         [](GuideHierarchy& h) {
             h.guides[1].offsets = {{0, 0, 0}};
         }},
        {"rootLocal",
         [](GuideHierarchy& h) {
             h.guides[0].rootLocal = {{0, 0, 0}};
         }},
        {"frameUpLocal",
         [](GuideHierarchy& h) {
             h.guides[0].frameUpLocal = {0, 0, 1};
         }},
        {"a shape in the library", [&](GuideHierarchy& h) { h.tubeShapes["leaf"] = shape; }},
    };
    for (const auto& [what, change] : changes) {
        GuideHierarchy h = threeLevels();
        change(h);
        h.invalidateHash();
        EXPECT_NE(h.hash(), base) << what;
    }
    // The opposite list: fields that may differ between two hierarchies without changing the hash.
    const std::vector<std::pair<const char*, std::function<void(GuideHierarchy&)>>> kept = {
        {"a colour",
         [](GuideHierarchy& h) {
             h.groups[0].hasColor = true;
             h.groups[0].color = {1, 0, 0};
         }},
        {"reorientFrame", [](GuideHierarchy& h) { h.guides[0].reorientFrame = true; }},
        {"rootNormal",
         [](GuideHierarchy& h) {
             h.guides[0].rootNormal = {0, 0, 1};
         }},
        {"the id counters",
         [](GuideHierarchy& h) {
             // The counters affect only ids that are yet to be given out, not the guides already
             // there.
             h.nextGroupId = 70;
             h.nextGuideId = 70;
         }},
    };
    for (const auto& [what, change] : kept) {
        GuideHierarchy h = threeLevels();
        change(h);
        h.invalidateHash();
        EXPECT_EQ(h.hash(), base) << what;
    }
}

TEST(GuideHierarchy, CopiesAndMovesCarryTheCachedHash) {
    GuideHierarchy h = threeLevels();
    const uint64_t value = h.hash();
    GuideHierarchy copy(h);
    EXPECT_TRUE(hashIsCached(copy));
    GuideHierarchy assigned;
    assigned = h;
    EXPECT_TRUE(hashIsCached(assigned));
    // The source is not used again after the move; the checks below are on the target only.
    GuideHierarchy moved(std::move(assigned));
    EXPECT_TRUE(hashIsCached(moved));
    EXPECT_EQ(moved.hash(), value);
    EXPECT_EQ(moved.guide(30)->points.size(), 3u) << "the index moves along";
    // Neither this hierarchy nor its copy has been hashed, so the copy must not believe it has a
    // valid hash. If it did, the direct write below would be missed.
    GuideHierarchy fresh = threeLevels();
    GuideHierarchy uncached(fresh);
    uncached.guides[0].points[0].x = 7.0f;
    EXPECT_NE(uncached.hash(), value) << "an uncached source gives an uncached copy";
}

TEST(GuideHierarchy, AttributesInheritFromTheNearestAncestor) {
    GuideHierarchy h = threeLevels();
    // Guide 10 holds both names and its child 20 overrides clump alone, so guide 30 should see 0.5
    // for clump and 1.0 for curl.
    h.guides[0].attributes = {{"clump", 0.2f}, {"curl", 1.0f}};
    h.guides[1].attributes = {{"clump", 0.5f}};
    h.guides[0].pointAttributes["width"] = {1.0f, 3.0f};
    float value = 0.0f;
    EXPECT_TRUE(h.inheritedAttribute(h.guide(30), "curl", value));
    EXPECT_EQ(value, 1.0f);
    EXPECT_TRUE(h.inheritedAttribute(h.guide(30), "clump", value));
    EXPECT_EQ(value, 0.5f);
    EXPECT_FALSE(h.inheritedAttribute(h.guide(30), "frizz", value));
    // A null guide is a valid question with the answer "not found", so callers can pass on the
    // result of a failed lookup.
    EXPECT_FALSE(h.inheritedAttribute(nullptr, "curl", value));
    EXPECT_EQ(h.inheritedAttributes(h.guide(30)),
              (std::map<std::string, float>{{"clump", 0.5f}, {"curl", 1.0f}}));
    EXPECT_TRUE(h.inheritedAttributes(nullptr).empty());
    std::vector<float> values;
    EXPECT_TRUE(h.inheritedPointAttribute(h.guide(30), "width", values));
    // Guide 10 has two values and guide 30 three points, so the middle point gets (1 + 3) / 2 = 2.
    EXPECT_EQ(values, (std::vector<float>{1.0f, 2.0f, 3.0f}));
    // Names of both kinds are merged in sorted order, and "width" is there although it exists only
    // per point.
    EXPECT_EQ(h.attributeNames(), (std::vector<std::string>{"clump", "curl", "width"}));
    EXPECT_EQ(h.pointAttributeNames(), (std::vector<std::string>{"width"}));
    EXPECT_TRUE(h.hasAttributes());
    EXPECT_TRUE(h.hasPointAttributes());
}

TEST(GuideHierarchy, TwoPointValuesInheritedByFivePoints) {
    GuideHierarchy h;
    addTestGroup(h, 1, "a");
    addTestGroup(h, 2, "b", 1);
    addTestGuide(h, 1, 1, {{0, 0, 0}, {0, 0, 1}}).pointAttributes["w"] = {2.0f, 4.0f};
    // Only the number of points matters here, so they are all left at their default.
    addTestGuide(h, 2, 2, std::vector<Vec3f>(5), 1);
    // Five points make four steps from 2 to 4, each (4 - 2) / 4 = 0.5.
    const std::vector<float> expected{2.0f, 2.5f, 3.0f, 3.5f, 4.0f};
    std::vector<float> values;
    ASSERT_TRUE(h.inheritedPointAttribute(h.guide(2), "w", values));
    EXPECT_EQ(values, expected);
    EXPECT_EQ(h.inheritedPointAttributes(h.guide(2)).at("w"), expected);
}

TEST(GuideHierarchy, ParentLoopsEndWithoutAnAnswer) {
    GuideHierarchy h;
    addTestGroup(h, 1, "a");
    // The parents run 1 to 2 to 3 and back to 1. No guide has the attribute, so the search must
    // notice the loop and return false instead of circling forever.
    addTestGuide(h, 1, 1, {}, 2);
    addTestGuide(h, 2, 1, {}, 3);
    addTestGuide(h, 3, 1, {}, 1);
    float value = 0.0f;
    EXPECT_FALSE(h.inheritedAttribute(h.guide(1), "clump", value));
    std::vector<float> values;
    EXPECT_FALSE(h.inheritedPointAttribute(h.guide(1), "clump", values));
    // Position 2 is guide 3, inside the loop. Its value must still be collected on the way round
    // from guide 1.
    h.guides[2].attributes["curl"] = 3.0f;
    EXPECT_EQ(h.inheritedAttributes(h.guide(1)), (std::map<std::string, float>{{"curl", 3.0f}}));
}

TEST(HierarchyGuide, KindsAndParents) {
    HierarchyGuide g;
    EXPECT_FALSE(g.followsParent());
    // Filled first so that the check below can see setParent() empty it.
    g.rootLocal = {{1, 2, 3}};
    g.setParent(5);
    EXPECT_TRUE(g.followsParent());
    EXPECT_TRUE(g.rootLocal.empty());
    // A locked guide keeps its parent but no longer follows it.
    g.locked = true;
    EXPECT_FALSE(g.followsParent());
}

TEST(HierarchyGuide, FitPointAttributesResamplesToThePointCount) {
    HierarchyGuide g;
    g.points.resize(3);
    // Three cases for three points: "a" already fits and is kept, "b" is resampled from 0 and 4 to
    // 0, 2, 4, and the empty "c" becomes a zero for each point.
    g.pointAttributes = {{"a", {1, 2, 3}}, {"b", {0, 4}}, {"c", {}}};
    g.fitPointAttributes();
    EXPECT_EQ(g.pointAttributes.at("a"), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(g.pointAttributes.at("b"), (std::vector<float>{0, 2, 4}));
    EXPECT_EQ(g.pointAttributes.at("c"), (std::vector<float>{0, 0, 0}));
}

TEST(ConcurrentGuideHierarchy, SharedHashFromEightThreads) {
    GuideHierarchy h = threeLevels();
    for (uint64_t id = 100; id < 400; ++id)
        addTestGuide(h, id, 1, testkit::curvedStrand(0.001f * static_cast<float>(id), 0, 0, 8));
    // Hashed on a copy, and the cache of h is dropped afterwards, so the threads start with
    // nothing cached and may all try to compute the first value together.
    const uint64_t expected = GuideHierarchy(h).hash();
    h.invalidateHash();
    // Goes through a const reference because that is the promise under test: hash() may be called
    // from several threads even while it fills its cache.
    const GuideHierarchy& shared = h;
    // Sized before the threads start. Each thread writes only its own slot, so the results need no
    // lock and are read after the joins.
    std::vector<uint64_t> seen(8, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 50; ++k)
                seen[t] = shared.hash();
        });
    for (std::thread& t : threads)
        t.join();
    for (const uint64_t value : seen)
        EXPECT_EQ(value, expected);
}

// 10,000 guides, more than one block of the scan, with one attribute on a single guide: found
// wherever it is (the first block, a later one, the very last guide) at 1, 2 and 8 threads.
TEST(ConcurrentGuideHierarchy, AnAttributeIsFoundInAnyBlockOfTheScan) {
    GuideHierarchy many;
    addTestGroup(many, 1, "a");
    for (uint64_t id = 1; id <= 10000; ++id) {
        // Appends straight to the vector, so the index is rebuilt once after the loop instead of
        // for each of the 10,000 guides.
        HierarchyGuide& g = many.guides.emplace_back();
        g.id = id;
        g.group = 1;
        g.points = {{0.001f * static_cast<float>(id), 0, 0}, {0, 0, 1}};
    }
    many.rebuildIndex();
    // runWithThreads() gets a plain function and a context pointer, so this struct carries the
    // hierarchy in and the answer out.
    struct Run {
        const GuideHierarchy* h;
        bool answer = false;
        static void call(void* ctx) {
            Run& r = *static_cast<Run*>(ctx);
            r.answer = r.h->hasAttributes();
        }
    };
    for (const std::size_t threads : {1u, 2u, 8u}) {
        // The answer starts as true, so the false expected below must have been written by the
        // call.
        Run none{&many, true};
        runWithThreads(threads, &Run::call, &none);
        EXPECT_FALSE(none.answer) << threads << " threads";
        // Positions, not ids: the first guide, the last of the 10,000, and some between, among
        // them the neighbours 4095 and 4096.
        for (const std::size_t carrier : {0u, 4095u, 4096u, 8200u, 9999u}) {
            many.guides[carrier].attributes["a"] = 0.5f;
            Run found{&many};
            runWithThreads(threads, &Run::call, &found);
            EXPECT_TRUE(found.answer) << "guide " << carrier << ", " << threads << " threads";
            // Removes the attribute again so that the next position is the only one carrying it,
            // and so that the next thread count starts with none.
            many.guides[carrier].attributes.clear();
        }
    }
}

} // namespace
} // namespace velloran
