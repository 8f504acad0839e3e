/*
 * Divides strand sets into groups by the rounded value of a per-strand channel, then cuts large
 * groups into chunks, and checks ids, names, strand order and the barb flag at both stages. Strand
 * ids start at 100 in the order of creation, so the list of ids in a group shows which strands
 * went there and whether their order was kept. splitStrandGroups takes its groups by move, so a
 * test that still needs them afterwards passes copies.
 */
#include "exchange/StrandGroup.h"

#include "strands/tests/shortChannelFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

// `count` strands of 2 points, strand i with id 100 + i, and a per-strand channel `channel`
// holding `values` (no channel when it is empty).
StrandSet strandsWith(uint64_t count, const std::string& channel = "",
                      const std::vector<float>& values = {}) {
    // Strand i is an upright line at x = i, without widths or a root.
    StrandSet set;
    for (uint64_t i = 0; i < count; ++i) {
        const float x = static_cast<float>(i);
        set.addStrand(100 + i, {{x, 0, 0}, {x, 1, 0}}, {}, {});
    }
    if (!channel.empty()) {
        set.addStrandChannel(channel, 0.0f);
        // Replaces the values added above and takes the length of `values`, not of the strands, so
        // a list shorter than `count` leaves a short channel.
        set.mutableStrandChannel(channel)->assign(values.begin(), values.end());
    }
    return set;
}

TEST(StrandGroup, IdsAreRoundedChannelValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        int32_t id;
    };
    // Halves round away from zero: 2.5 gives 3, where rounding to even would give 2. Negative
    // values, NaN and infinity fall into group 0, while a finite value too large for int32_t is
    // clamped to its maximum.
    const std::vector<Case> cases = {
        {-3, 0},    {nan, 0},  {2.5f, 3}, {-0.4f, 0},
        {0.49f, 0}, {1.5f, 2}, {inf, 0},  {1e20f, std::numeric_limits<int32_t>::max()}};
    for (const Case& c : cases) {
        // One strand gives one group, so its id is the converted value.
        const std::vector<StrandGroup> groups =
            strandGroupsByChannel(strandsWith(1, "clumpId", {c.value}), "clumpId", "rest", {});
        ASSERT_EQ(groups.size(), 1u) << c.value;
        EXPECT_EQ(groups[0].id, c.id) << c.value;
    }
}

TEST(StrandGroup, GroupsAreNamedAndHoldTheirStrands) {
    struct Expected {
        int32_t id;
        std::string name;
        std::vector<uint64_t> ids;
    };
    // The groups are expected in rising order of id, not in the order of their first strand:
    // values {3, 0, 3} give group 0 before group 3. Within a group the strands keep their order.
    struct Case {
        StrandSet set;
        std::string channel;
        std::map<int32_t, std::string> names;
        std::vector<Expected> groups;
    };
    std::vector<Case> cases;
    // Group 0 takes the base name "hair". An unnamed group gets a prefix and its id: "group" for
    // the channel groupId, otherwise the channel's own name, as in "clumpId3" below.
    cases.push_back({strandsWith(3, "groupId", {0, 2, 2}),
                     "groupId",
                     {},
                     {{0, "hair", {100}}, {2, "group2", {101, 102}}}});
    // A name from the map replaces the made-up one, but a name for an id that no strand has
    // creates no group.
    cases.push_back({strandsWith(3, "groupId", {0, 2, 2}),
                     "groupId",
                     {{2, "fringe"}, {5, "unused"}},
                     {{0, "hair", {100}}, {2, "fringe", {101, 102}}}});
    cases.push_back({strandsWith(3, "clumpId", {3, 0, 3}),
                     "clumpId",
                     {},
                     {{0, "hair", {101}}, {3, "clumpId3", {100, 102}}}});
    // A short channel leaves the strands past its end in group 0.
    cases.push_back({strandsWith(3, "groupId", {4}),
                     "groupId",
                     {},
                     {{0, "hair", {101, 102}}, {4, "group4", {100}}}});
    // Without the channel, the strands form one group 0.
    cases.push_back({strandsWith(2), "groupId", {}, {{0, "hair", {100, 101}}}});
    // An empty set still gives one group, with no strands in it.
    cases.push_back({strandsWith(0), "groupId", {}, {{0, "hair", {}}}});
    for (const Case& c : cases) {
        const std::vector<StrandGroup> groups =
            strandGroupsByChannel(c.set, c.channel, "hair", c.names);
        ASSERT_EQ(groups.size(), c.groups.size()) << c.channel;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            EXPECT_EQ(groups[g].id, c.groups[g].id);
            EXPECT_EQ(groups[g].name, c.groups[g].name);
            EXPECT_EQ(groups[g].strands.ids.get(), c.groups[g].ids) << groups[g].name;
            EXPECT_FALSE(groups[g].hasBarbs);
            // The grouping channel is carried into the groups when the source has it and is not
            // invented when it is missing.
            EXPECT_EQ(groups[g].strands.strandChannel(c.channel) != nullptr,
                      c.set.strandChannel(c.channel) != nullptr);
        }
    }
}

TEST(StrandGroup, BarbsAreFoundPerGroup) {
    StrandSet set = strandsWith(3, "groupId", {1, 2, 2});
    // Strand 2 is a barb of feather 0; strand 1 is the feather's shaft.
    set.addStrandChannel("featherId", -1.0f);
    *set.mutableStrandChannel("featherId") = {-1, 0, 0};
    set.addStrandChannel("isShaft", 0.0f);
    *set.mutableStrandChannel("isShaft") = {0, 1, 0};
    const std::vector<StrandGroup> groups = strandGroupsByChannel(set, "groupId", "hair", {});
    // Group 1 holds strand 0, which has featherId -1 and so belongs to no feather; group 2 holds
    // the shaft and the barb.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_FALSE(groups[0].hasBarbs);
    EXPECT_TRUE(groups[1].hasBarbs);
}

TEST(StrandGroup, GroupsOfShortChannelsTakeTheirDefaults) {
    const StrandSet set = testkit::shortChannelStrands();
    const std::vector<StrandGroup> groups = strandGroupsByChannel(set, "groupId", "hair", {});
    ASSERT_EQ(groups.size(), 2u);
    // The split consumes its input, and the unsplit groups are compared as well below, so it works
    // on copies.
    std::vector<StrandGroup> copies;
    for (const StrandGroup& group : groups)
        copies.push_back({group.id, group.name, group.strands, group.hasBarbs});
    // With at most 2 strands each, the 3 strands of "hair" become 2 + 1, while "group2" fits and
    // keeps its plain name.
    const std::vector<StrandGroup> split = splitStrandGroups(std::move(copies), 2);
    ASSERT_EQ(split.size(), 3u);
    struct Case {
        const StrandGroup& group;
        std::string name;
        std::vector<uint64_t> ids;
    };
    const Case cases[] = {{groups[0], "hair", {101, 102, 103}},
                          {groups[1], "group2", {100}},
                          {split[0], "hair_0", {101, 102}},
                          {split[1], "hair_1", {103}},
                          {split[2], "group2", {100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.group.name, c.name);
        EXPECT_EQ(c.group.strands.ids.get(), c.ids);
        testkit::expectCoveredOrDefault(c.group.strands, set);
    }
}

TEST(StrandGroup, SplitsLargeGroupsIntoNearEqualChunks) {
    struct Case {
        uint64_t strands, maxStrands;
        std::vector<std::string> names;
        std::vector<uint64_t> sizes;
    };
    // The number of chunks is rounded up and the first chunks take the remainder: 10 by 4 gives 3
    // chunks, and 10 = 3 * 3 + 1 makes them 4, 3, 3. A group that fits gets no suffix, and a
    // maximum of 0 means no limit.
    const std::vector<Case> cases = {
        {10, 4, {"name_0", "name_1", "name_2"}, {4, 3, 3}},
        {8, 4, {"name_0", "name_1"}, {4, 4}},
        {4, 4, {"name"}, {4}},
        {10, 0, {"name"}, {10}},
        {7,
         1,
         {"name_0", "name_1", "name_2", "name_3", "name_4", "name_5", "name_6"},
         {1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<StrandGroup> groups;
        groups.push_back({7, "name", strandsWith(c.strands), true});
        // A second group shows that the one after a split group follows its chunks with id and
        // name unchanged.
        groups.push_back({9, "small", strandsWith(1), false});
        const std::vector<StrandGroup> split = splitStrandGroups(std::move(groups), c.maxStrands);
        ASSERT_EQ(split.size(), c.names.size() + 1) << c.strands << " by " << c.maxStrands;
        // Runs on across the chunks, so a lost, repeated or reordered strand shows up as a wrong
        // id.
        uint64_t nextId = 100;
        for (std::size_t k = 0; k < c.names.size(); ++k) {
            EXPECT_EQ(split[k].id, 7);
            EXPECT_EQ(split[k].name, c.names[k]);
            EXPECT_TRUE(split[k].hasBarbs);
            std::vector<uint64_t> expected(c.sizes[k]);
            for (uint64_t& id : expected)
                id = nextId++;
            EXPECT_EQ(split[k].strands.ids.get(), expected) << split[k].name;
        }
        EXPECT_EQ(split.back().name, "small");
        EXPECT_EQ(split.back().id, 9);
    }
}

} // namespace
} // namespace velloran
