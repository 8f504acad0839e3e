/*
 * Exercises StrandSet as a bundle of shared arrays (ids, roots, offsets, points, widths) plus
 * named strand and point channels. Most tests build a small set with indexedStrands, copy, move or
 * change it, and then compare array addresses to see which storage two sets still share. Writes go
 * through the set's mutable accessors or through mutate with the set's own arrayMutex, which
 * detach an array that another set still holds. The extentCached flag is followed beside the
 * arrays, because a cached extent is only right while the points it came from stay unchanged.
 */
#include "strands/StrandSet.h"

#include "strandFixtures.h"
#include "strands/InstanceSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace velloran {
namespace {

using testkit::indexedStrands;

TEST(StrandSet, DefaultSetIsEmptyAndValid) {
    const StrandSet set;
    EXPECT_EQ(set.strandCount(), 0u);
    EXPECT_EQ(set.pointCount(), 0u);
    // The offsets hold one entry more than there are strands, so even an empty set has the single
    // 0.
    EXPECT_EQ(set.offsets.get(), std::vector<uint64_t>{0});
    std::string why;
    EXPECT_TRUE(set.validate(&why)) << why;
    EXPECT_EQ(set.uniformPointCount(), 0u);
    EXPECT_EQ(set.maxPointCount(), 0u);
}

TEST(StrandSet, ValidateReportsTheFirstBrokenInvariant) {
    // Each case starts from counts 4, 3, 5, whose offsets are 0, 4, 7, 12. Setting offsets[1] to 9
    // gives 0, 9, 7, 12: both ends stay right and only the order breaks, so the earlier offset
    // checks cannot hide that message.
    const struct {
        const char* expected;
        std::function<void(StrandSet&)> breakIt;
    } cases[] = {
        {"offsets size must be strandCount + 1",
         [](StrandSet& s) {
             // One offset and one root go together, yet the offsets message is expected, so the
             // strand count is taken from neither array. Roots and widths are wrong here too,
             // which pins the offsets check as the first to report.
             s.offsets.mutate(s.arrayMutex).pop_back();
             s.roots.mutate(s.arrayMutex).pop_back();
             s.widths.mutate(s.arrayMutex).clear();
         }},
        {"roots size must equal strandCount",
         [](StrandSet& s) { s.roots.mutate(s.arrayMutex).push_back({}); }},
        {"offsets must start at 0", [](StrandSet& s) { s.offsets.mutate(s.arrayMutex)[0] = 1; }},
        {"last offset must equal pointCount",
         [](StrandSet& s) { s.points.mutate(s.arrayMutex).push_back({}); }},
        {"offsets must be non-decreasing",
         [](StrandSet& s) { s.offsets.mutate(s.arrayMutex)[1] = 9; }},
        {"widths size must equal pointCount",
         [](StrandSet& s) { s.widths.mutate(s.arrayMutex).pop_back(); }},
        {"strand channel 'a' has wrong size",
         [](StrandSet& s) {
             // The add call returns the channel's values by reference, so they can be cut short in
             // place. Both kinds of channel are broken here and the strand channel has to be
             // reported first.
             s.addStrandChannel("a", 0).pop_back();
             s.addPointChannel("b", 0).pop_back();
         }},
        {"point channel 'b' has wrong size",
         [](StrandSet& s) {
             // Channel "a" is intact this time, so validation moves on to the point channels,
             // where "b" is one value too long and "c" is empty; "b" is the one named.
             s.addStrandChannel("a", 0);
             s.addPointChannel("b", 0).push_back(1);
             s.addPointChannel("c", 0).clear();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        StrandSet set = indexedStrands({4, 3, 5});
        // Proves the starting set valid, so the failure below can only come from breakIt.
        ASSERT_TRUE(set.validate());
        c.breakIt(set);
        std::string why;
        EXPECT_FALSE(set.validate(&why));
        EXPECT_EQ(why, c.expected);
        // The message pointer is optional: a null one still gives the verdict.
        EXPECT_FALSE(set.validate(nullptr));
    }
}

TEST(StrandSet, CopySharesArraysUntilWritten) {
    StrandSet source = indexedStrands({4, 3, 5});
    // Fills the extent cache before copying, so that the copy can be seen to inherit it.
    source.extent();
    StrandSet copy(source);
    EXPECT_TRUE(copy.extentCached.load());

    // Strand 1 starts at point 4. Asking for its mutable points detaches the copy's point array
    // and drops the copy's cached extent.
    Vec3f* written = copy.mutableStrandPoints(1);
    written[0] = {-7.0f, 0.0f, 0.0f};
    // Point i of the fixture is (i, 2i, 3i), so the source's point 4 must still read (4, 8, 12).
    EXPECT_EQ(source.strandPoints(1)[0], (Vec3f{4.0f, 8.0f, 12.0f}));
    EXPECT_EQ(copy.strandPoints(1)[0].x, -7.0f);
    // Only the points were detached; the other arrays keep the same storage in both sets.
    EXPECT_EQ(copy.ids.get().data(), source.ids.get().data());
    EXPECT_EQ(copy.roots.get().data(), source.roots.get().data());
    EXPECT_EQ(copy.offsets.get().data(), source.offsets.get().data());
    EXPECT_EQ(copy.widths.get().data(), source.widths.get().data());
    EXPECT_TRUE(source.extentCached.load());
    EXPECT_FALSE(copy.extentCached.load());
    // The extent is computed again from the changed points, giving -7, while the source still
    // starts at its point 0.
    EXPECT_EQ(copy.extent().min.x, -7.0f);
    EXPECT_EQ(source.extent().min.x, 0.0f);
}

TEST(StrandSet, MutablePointsCopiesSharedPointsOnceAndKeepsPrivateOnes) {
    const StrandSet source = indexedStrands({4, 3, 5});
    source.extent();
    StrandSet copy(source);
    // The array is detached by the call itself, before anything is written, so its contents still
    // equal the source's. The cached extent is dropped at the same moment, since the set cannot
    // see later writes made through the reference.
    std::vector<Vec3f>& points = copy.mutablePoints();
    EXPECT_NE(points.data(), source.points.get().data());
    EXPECT_EQ(points, source.points.get());
    EXPECT_FALSE(copy.extentCached.load());
    // Compares the vector objects, not just their data: a second call must not copy again, or
    // references handed out earlier would point at a stale array.
    EXPECT_EQ(&copy.mutablePoints(), &points) << "already private";
    StrandSet sole = indexedStrands({2});
    const Vec3f* before = sole.points.get().data();
    EXPECT_EQ(sole.mutablePoints().data(), before) << "the only holder writes in place";
}

TEST(StrandSet, MovedFromSetIsAValidEmptySet) {
    // Builds the same filled set on each call, so the hash of one throwaway set can stand for the
    // contents of the sets that are moved later.
    const auto source = [] {
        StrandSet set = indexedStrands({4, 3});
        set.addPointChannel("b", 1.0f);
        set.instances = std::make_shared<InstanceSet>();
        set.extent();
        return set;
    };
    const uint64_t hash = source().contentHash();
    // The target must carry over both contents and cached extent. The moved-from set must lose its
    // flag as well, or it would report the old extent while holding no points, and it needs its
    // single offset 0 back to be valid.
    const auto check = [hash](const StrandSet& moved, const StrandSet& target) {
        EXPECT_EQ(target.contentHash(), hash);
        EXPECT_TRUE(target.extentCached.load());
        EXPECT_EQ(moved.strandCount(), 0u);
        EXPECT_TRUE(moved.pointChannelNames().empty());
        EXPECT_FALSE(moved.extentCached.load());
        EXPECT_TRUE(moved.validate());
    };
    StrandSet constructedFrom = source();
    const StrandSet constructed(std::move(constructedFrom));
    check(constructedFrom, constructed);
    StrandSet assignedFrom = source();
    // The target already holds a strand, so the assignment has to replace contents and not merely
    // fill an empty set.
    StrandSet assigned = indexedStrands({2});
    assigned = std::move(assignedFrom);
    check(assignedFrom, assigned);
}

// A uniform count of 0 has two meanings: counts that differ, as in 4, 5, 4, and strands that all
// have no points, as in 0, 0. Callers cannot tell these apart from the result alone.
TEST(StrandSet, PointCountSummaries) {
    const struct {
        std::vector<uint64_t> counts;
        uint64_t uniform;
        uint64_t largest;
    } cases[] = {{{4, 4, 4}, 4, 4}, {{4, 5, 4}, 0, 5}, {{0, 0}, 0, 0}, {{3}, 3, 3}};
    for (const auto& c : cases) {
        const StrandSet set = indexedStrands(c.counts);
        EXPECT_EQ(set.uniformPointCount(), c.uniform);
        EXPECT_EQ(set.maxPointCount(), c.largest);
    }
    // Sets read in blocks: one strand apart in the first, a middle or the last block is found.
    constexpr uint64_t many = 200001;
    const auto uniformOf = [](const std::vector<uint64_t>& counts) {
        StrandSet set;
        set.resetTopology(counts);
        return set.uniformPointCount();
    };
    // Index 0 makes the first strand the odd one, so every other strand differs from it. 65536 and
    // 131071 are the first and last index of the second run of 65536, and many - 1 is the very
    // last strand.
    for (const uint64_t odd :
         {uint64_t{0}, uint64_t{1}, uint64_t{65536}, uint64_t{131071}, many - 1}) {
        std::vector<uint64_t> counts(many, 2);
        counts[odd] = 3;
        EXPECT_EQ(uniformOf(counts), 0u) << odd;
    }
    EXPECT_EQ(uniformOf(std::vector<uint64_t>(many, 2)), 2u);
}

TEST(StrandSet, ChannelsAreAddedCopiedAndLookedUp) {
    StrandSet set = indexedStrands({4, 3, 5});
    // Adding a name that exists refills it and replaces its default: 2, 9, 2 becomes 3, 3, 3.
    set.addStrandChannel("a", 2.0f)[1] = 9.0f;
    set.addStrandChannel("a", 3.0f);
    EXPECT_EQ(*set.strandChannel("a"), std::vector<float>(3, 3.0f));
    EXPECT_EQ(set.strandChannelDefault("a"), 3.0f);
    EXPECT_EQ(set.strandChannel("missing"), nullptr);
    EXPECT_EQ(set.pointChannelDefault("missing"), 0.0f);
    EXPECT_EQ(set.mutablePointChannel("missing"), nullptr);

    StrandSet other = indexedStrands({4, 3, 5});
    // The channel has 11 values for 12 points. Copying it must fail with null and must not leave
    // an empty or short channel behind in the target.
    other.addPointChannel("short", 1.0f).pop_back();
    other.addPointChannel("b", 4.0f)[11] = 8.0f;
    EXPECT_EQ(set.copyPointChannelFrom("short", other), nullptr);
    EXPECT_EQ(set.pointChannel("short"), nullptr);
    EXPECT_EQ(set.copyPointChannelFrom("nothing", other), nullptr);
    std::vector<float>* copied = set.copyPointChannelFrom("b", other);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(*copied, *other.pointChannel("b"));
    // The copied channel gets storage of its own, and its default value travels with it.
    EXPECT_NE(copied->data(), other.pointChannel("b")->data());
    EXPECT_EQ(set.pointChannelDefault("b"), 4.0f);
    EXPECT_EQ(set.pointChannelNames(), std::vector<std::string>{"b"});
    EXPECT_EQ(set.strandChannelNames(), std::vector<std::string>{"a"});

    // Shares both channels with the set before they are removed there.
    const StrandSet shared = set;
    set.removeStrandChannel("a");
    set.removePointChannel("b");
    set.removePointChannel("missing");
    EXPECT_EQ(set.strandChannel("a"), nullptr);
    EXPECT_EQ(set.pointChannel("b"), nullptr);
    EXPECT_NE(shared.strandChannel("a"), nullptr) << "a copy keeps what the other side removes";
    EXPECT_NE(shared.pointChannel("b"), nullptr);
}

TEST(StrandSet, ContentHashCoversContentButNotDefaultsCardsOrFeathers) {
    const auto base = [] {
        StrandSet set = indexedStrands({4, 3, 5});
        set.addStrandChannel("a", 1.0f);
        set.addPointChannel("b", 2.0f);
        return set;
    };
    const uint64_t reference = base().contentHash();
    // The last field says whether the change has to show in the hash. Moving the boundary turns
    // offsets 0, 4, 7, 12 into 0, 5, 7, 12 with the same points, so the hash has to cover the
    // offsets and not only the point data.
    const struct {
        const char* what;
        std::function<void(StrandSet&)> change;
        bool changesHash;
    } cases[] = {
        {"a width", [](StrandSet& s) { s.widths.mutate(s.arrayMutex)[5] = 0.0f; }, true},
        {"a point", [](StrandSet& s) { s.mutableStrandPoints(2)[4].z = -0.0f; }, true},
        {"an id", [](StrandSet& s) { s.ids.mutate(s.arrayMutex)[0] = 7; }, true},
        {"a root", [](StrandSet& s) { s.roots.mutate(s.arrayMutex)[1].v = 0.0f; }, true},
        {"a channel value", [](StrandSet& s) { (*s.mutablePointChannel("b"))[0] = 3.0f; }, true},
        {"a channel name",
         [](StrandSet& s) {
             // Extracting the map node allows its key to change while values and default stay as
             // they are, so the name is the only difference.
             auto node = s.strandChannels.extract("a");
             node.key() = "c";
             s.strandChannels.insert(std::move(node));
         },
         true},
        {"the instances", [](StrandSet& s) { s.instances = std::make_shared<InstanceSet>(); },
         true},
        {"a boundary moved by one point",
         [](StrandSet& s) { s.offsets.mutate(s.arrayMutex)[1] = 5; }, true},
        {"a channel default", [](StrandSet& s) { s.strandChannels["a"].defaultValue = 9.0f; },
         false},
        {"cards and feathers",
         [](StrandSet& s) {
             s.cards.push_back(nullptr);
             s.feathers.push_back(nullptr);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StrandSet set = base();
        c.change(set);
        EXPECT_EQ(set.contentHash() != reference, c.changesHash);
    }
    // The instance set is changed through a pointer kept outside the strand set, after a first
    // hash was taken. The second hash must differ, so the hash has to read the instances' contents
    // each time and not just note their presence.
    StrandSet withInstances = base();
    auto instances = std::make_shared<InstanceSet>();
    withInstances.instances = instances;
    const uint64_t empty = withInstances.contentHash();
    instances->hideStrands = true;
    EXPECT_NE(withInstances.contentHash(), empty);
}

TEST(StrandSet, VisitArraysReportsNonEmptyArraysInOrder) {
    StrandSet set = indexedStrands({4, 3});
    set.addStrandChannel("a", 0.0f);
    set.addPointChannel("empty", 0.0f);
    // Leaves a channel that is listed but has no values array; the visit must skip it and not
    // report a null pointer.
    set.pointChannels["empty"].values.reset();
    set.addPointChannel("z", 0.0f);
    std::vector<std::pair<const void*, uint64_t>> seen;
    set.visitArrays([&](const void* data, uint64_t bytes) { seen.emplace_back(data, bytes); });
    // The sizes are in bytes for 2 strands and 7 points: 2 ids of 8, 2 roots of 12, 3 offsets of
    // 8, 7 points of 12, 7 widths of 4, then the channels with one float per strand or per point.
    const std::vector<std::pair<const void*, uint64_t>> expected = {
        {set.ids.get().data(), 16},         {set.roots.get().data(), 24},
        {set.offsets.get().data(), 24},     {set.points.get().data(), 84},
        {set.widths.get().data(), 28},      {set.strandChannel("a")->data(), 8},
        {set.pointChannel("z")->data(), 28}};
    EXPECT_EQ(seen, expected);

    // A copy reports the same addresses as its source, so shared storage can be recognised by its
    // pointer.
    const StrandSet copy(set);
    std::vector<const void*> shared;
    copy.visitArrays([&](const void* data, uint64_t) { shared.push_back(data); });
    EXPECT_EQ(shared.front(), set.ids.get().data());
}

TEST(ConcurrentStrandSet, WritersOfOneCopyShareOnePrivateArray) {
    const StrandSet source = indexedStrands(std::vector<uint64_t>(64, 3));
    source.extent();
    StrandSet copy(source);
    std::vector<std::thread> threads;
    for (uint64_t t = 0; t < 8; ++t)
        threads.emplace_back([&copy, &source, t] {
            // Readers of the source run alongside the copy's writers.
            EXPECT_EQ(source.extent().max.x, 191.0f);
            // Thread t takes strands t, t + 8, t + 16 and so on, so no two threads write the same
            // point. What they do contend for is the first detach of the shared array.
            for (uint64_t s = t; s < 64; s += 8)
                copy.mutableStrandPoints(s)[1].x = -1.0f;
        });
    for (std::thread& thread : threads)
        thread.join();
    // Had two writers each made a private array, the writes into the one that lost would be
    // missing here. Point 1 of strand s is point 3s + 1 of the set, which is also its x in the
    // source.
    for (uint64_t s = 0; s < 64; ++s) {
        EXPECT_EQ(copy.strandPoints(s)[1].x, -1.0f);
        EXPECT_EQ(source.strandPoints(s)[1].x, static_cast<float>(3 * s + 1));
    }
    // The copy has let go of the shared array, leaving the source as its only holder.
    EXPECT_EQ(source.points.useCount(), 1);
    EXPECT_FALSE(copy.extentCached.load());
}

} // namespace
} // namespace velloran
