/*
 * Checks how strands are sorted into numbered groups, with -1 for a strand left out. Usable clump
 * ids decide the groups; if there are none, or the channel is missing, strands gather around seeds
 * chosen among their roots. How many seeds are wanted comes from the card budget in CardsSettings.
 * The root path is compared strand by strand with a brute-force scan in this file, so a change to
 * its seed order or spacing has to be made in both places.
 */
#include "cards/groupStrands.h"

#include "cardFixtures.h"
#include "cards/CardsSettings.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>

namespace velloran {
namespace {

using namespace fixtures;

constexpr float kInf = std::numeric_limits<float>::infinity();

// Strand i carries ids[i], and its root is shifted by 0.01 per strand so that grouping by root has
// distinct places to work with.
StrandSet strandsWithClumps(const std::vector<float>& ids) {
    StrandBuilder builder;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const Vec3f root{0.01f * static_cast<float>(i), 0.0f, 0.0f};
        builder.add(line(root, root + Vec3f{0.0f, 1.0f, 0.0f}), {{"clumpId", ids[i]}});
    }
    return builder.build();
}

TEST(GroupStrands, ClumpIdsBecomeGroupsInOrderOfFirstAppearance) {
    // Ids are rounded first: 2.0 and 2.4 share group 0, 0.4 and -0.4 share group 1, and -0.6
    // becomes -1 and is left out. 1e19 exceeds the int64_t range and is dropped like NaN and
    // infinity, whereas 2 to the power 62 still fits and gets group 3.
    const std::vector<float> ids{2.0f, 2.4f,  0.4f,  -0.4f, -0.6f,  kNaN,
                                 kInf, -kInf, 1e19f, 5.0f,  0x1p62f};
    const StrandSet strands = strandsWithClumps(ids);
    EXPECT_EQ(groupStrands(strands, CardsSettings{}, {}),
              (std::vector<int32_t>{0, 0, 1, 1, -1, -1, -1, -1, -1, 2, 3}));

    std::vector<uint8_t> taken(ids.size(), 0);
    // A taken strand gets -1 but its clump lives on: strand 1 has the same id and now opens group
    // 0.
    taken[0] = 1;
    EXPECT_EQ(groupStrands(strands, CardsSettings{}, taken),
              (std::vector<int32_t>{-1, 0, 1, 1, -1, -1, -1, -1, -1, 2, 3}));

    CardsSettings other;
    other.clumpChannel = "group";
    const std::vector<int32_t> byRoot = groupStrands(strands, other, {});
    EXPECT_EQ(std::count(byRoot.begin(), byRoot.end(), -1), 0) << "no such channel: by root";
}

TEST(GroupStrands, WithoutUsableIdsTheStrandsGroupByRoot) {
    for (const std::string& channel : {std::string("clumpId"), std::string()}) {
        SCOPED_TRACE(channel);
        const StrandSet strands = strandsWithClumps({-1.0f, -3.0f, kNaN, -2.0f});
        CardsSettings settings;
        settings.clumpChannel = channel;
        const std::vector<int32_t> groups = groupStrands(strands, settings, {});
        EXPECT_EQ(std::count(groups.begin(), groups.end(), -1), 0);
    }
}

TEST(GroupStrands, RootGroupsWantedFollowTheBudget) {
    struct Case {
        int maxCards;
        int cardsPerClump;
        int layers;
        int64_t wanted;
    };
    // A budget of zero or less gives 60. Otherwise it is divided among the cards of a group, 100 /
    // (2 * 2) = 25, with at least one group, as for 3 / 4. Zero cards and layers count as one
    // each. The 8 equals 100 / (4 * 3) rounded down, not 100 / (4 * 5) = 5.
    const Case cases[] = {{0, 4, 2, 60},  {-5, 1, 1, 60}, {100, 2, 2, 25},
                          {100, 4, 5, 8}, {3, 4, 1, 1},   {100, 0, 0, 100}};
    for (const Case& c : cases) {
        CardsSettings settings;
        settings.maxCards = c.maxCards;
        settings.cardsPerClump = c.cardsPerClump;
        settings.layers = c.layers;
        EXPECT_EQ(rootGroupsWanted(settings), c.wanted) << c.maxCards << " " << c.cardsPerClump;
    }
}

// The root grouping written as plainly as it reads: seeds by hashed id, kept at least the
// spacing apart, every strand to its nearest seed (the earlier on a tie).
std::vector<int32_t> scanRootGroups(const StrandSet& strands, int64_t wanted,
                                    const std::vector<uint8_t>& taken) {
    const uint64_t n = strands.strandCount();
    std::vector<std::pair<uint64_t, uint64_t>> order;
    Vec3f low{kInf, kInf, kInf};
    // Starts the box inverted, with high at minus infinity, so the first root sets both corners.
    Vec3f high = -low;
    for (uint64_t s = 0; s < n; ++s) {
        // A taken vector shorter than the set is allowed; strands past its end count as free.
        if ((s < taken.size() && taken[s] != 0) || strands.strandPointCount(s) == 0)
            continue;
        const Vec3f r = strands.strandPoints(s)[0];
        // An infinite root would stretch the box diagonal, and with it the seed spacing, to
        // infinity.
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z))
            continue;
        // The strand index as second member settles equal hashes, which keeps the order
        // reproducible.
        order.emplace_back(hashMix(strands.ids.get()[s] ^ 0xCA7D5ull), s);
        low = {std::min(low.x, r.x), std::min(low.y, r.y), std::min(low.z, r.z)};
        high = {std::max(high.x, r.x), std::max(high.y, r.y), std::max(high.z, r.z)};
    }
    std::sort(order.begin(), order.end());
    // Half the diagonal divided by the root of the wanted count: a diagonal of 1 with 25 wanted
    // gives 1 / 5 * 0.5 = 0.1. The count must be at least 1.
    const float spacing = length(high - low) / std::sqrt(static_cast<float>(wanted)) * 0.5f;
    std::vector<Vec3f> seeds;
    for (const auto& entry : order) {
        if (static_cast<int64_t>(seeds.size()) >= wanted)
            break;
        const Vec3f r = strands.strandPoints(entry.second)[0];
        bool near = false;
        // The comparison is strict, so when all roots coincide and the spacing is 0, no root
        // counts as near and seeds are added until the wanted number is reached.
        for (const Vec3f& seed : seeds)
            near = near || lengthSquared(seed - r) < spacing * spacing;
        if (!near)
            seeds.push_back(r);
    }
    // Group numbers here are seed positions, and a strand that never entered the order keeps its
    // -1.
    std::vector<int32_t> groups(n, -1);
    for (const auto& entry : order) {
        const Vec3f r = strands.strandPoints(entry.second)[0];
        float best = kInf;
        for (std::size_t k = 0; k < seeds.size(); ++k)
            if (lengthSquared(seeds[k] - r) < best) {
                best = lengthSquared(seeds[k] - r);
                groups[entry.second] = static_cast<int32_t>(k);
            }
    }
    return groups;
}

TEST(GroupStrands, RootGroupingEqualsAPlainScan) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> place(-0.2f, 0.2f);
    StrandBuilder builder;
    for (int i = 0; i < 3000; ++i) {
        // Clusters on a far-off plane, some roots on a lattice and a few repeated.
        Vec3f root{1000.0f + place(random), 5.0f, -300.0f + 0.3f * place(random)};
        // 600 strands fall on just 37 lattice places, which produces the exact duplicates and
        // distance ties where a faster search could differ from the scan.
        if (i % 5 == 0)
            root = {1000.0f + 0.01f * static_cast<float>(i % 37), 5.0f, -300.0f};
        builder.add(line(root, root + Vec3f{0.0f, 0.1f, 0.0f}, 2));
    }
    builder.add(line({kNaN, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 2));
    builder.add({});
    const StrandSet strands = builder.build();
    std::vector<uint8_t> taken(strands.strandCount(), 0);
    // Marks multiples of 7. The two odd strands at the end, 3000 and 3001, are not among them, so
    // their -1 must come from their roots.
    for (std::size_t s = 0; s < taken.size(); s += 7)
        taken[s] = 1;
    for (int maxCards : {0, 40, 1000, 100000}) {
        SCOPED_TRACE(maxCards);
        CardsSettings settings;
        settings.clumpChannel.clear();
        settings.maxCards = maxCards;
        const std::vector<int32_t> groups = groupStrands(strands, settings, taken);
        EXPECT_EQ(groups, scanRootGroups(strands, rootGroupsWanted(settings), taken));
        const std::set<int32_t> distinct(groups.begin(), groups.end());
        // The set also contains -1, which is subtracted because it is no group.
        EXPECT_LE(static_cast<int64_t>(distinct.size()) - 1, rootGroupsWanted(settings));
        EXPECT_EQ(groups[strands.strandCount() - 2], -1) << "a root that is not finite";
        EXPECT_EQ(groups[strands.strandCount() - 1], -1) << "a strand without points";
    }
}

TEST(GroupStrands, CoincidentRootsMakeAsManySeedsAsWanted) {
    StrandBuilder builder;
    for (int i = 0; i < 10; ++i)
        builder.add(line({0.5f, 0.0f, 0.5f}, {0.5f, 1.0f, 0.5f}));
    CardsSettings settings;
    settings.clumpChannel.clear();
    settings.maxCards = 4;
    const std::vector<int32_t> groups = groupStrands(builder.build(), settings, {});
    // Every seed lies as near as the first, which takes every strand.
    EXPECT_EQ(groups, std::vector<int32_t>(10, 0));
}

} // namespace
} // namespace velloran
