/*
 * Pins down how strands of a set b get fresh ids when a set a, or an earlier strand of b, already
 * holds theirs. The expected ids are built by chaining hashCombine by hand and compared with what
 * remapCollidingIds leaves in b and with the old-to-new table it returns. Two further tests cover
 * id storage shared between copies and equal results on one thread and on four.
 */
#include "operators/remapCollidingIds.h"

#include "operatorFixtures.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace velloran {
namespace {

// The expected renames are chained with this value, so it has to match the one remapCollidingIds
// mixes in; a different constant there changes the ids and fails the table below.
constexpr uint64_t step = 0x9e3779b97f4a7c15ull;

std::shared_ptr<StrandSet> withIds(const std::vector<uint64_t>& ids) {
    auto strands = optest::wavyStrands(ids.size(), 2);
    strands->ids.mutate(strands->arrayMutex) = ids;
    return strands;
}

// A taken id is hashed again until it is free: with a holding both 7 and once, 7 passes over once
// and ends at twice. With b {7, 7, 9, 7} the first 7 stays, the second becomes once and the third
// twice, yet the table keeps just the first rename, 7 to once.
TEST(RemapCollidingIds, RenamesIdsTakenByAOrByEarlierStrandsOfB) {
    const uint64_t once = hashCombine(uint64_t{7}, step);
    const uint64_t twice = hashCombine(once, step);
    struct Case {
        const char* what;
        std::vector<uint64_t> a;
        std::vector<uint64_t> b;
        std::vector<uint64_t> expected;
        IdRemap remap;
    };
    const Case cases[] = {
        {"no collision", {1, 2}, {3, 4}, {3, 4}, {}},
        {"a holds the id", {7, 2}, {7, 4}, {once, 4}, {{7, once}}},
        {"a holds the renamed id too", {7, once}, {7}, {twice}, {{7, twice}}},
        {"repeats within b, a empty", {}, {7, 7, 9, 7}, {7, once, 9, twice}, {{7, once}}},
        {"the new id is a later strand's",
         {7},
         {7, once},
         {once, twice},
         {{7, once}, {once, twice}}},
    };
    for (const Case& c : cases) {
        const auto a = withIds(c.a);
        auto b = withIds(c.b);
        const IdRemap remap = remapCollidingIds(*a, *b);
        EXPECT_EQ(b->ids.get(), c.expected) << c.what;
        IdRemap expected = c.remap;
        // The returned table is ordered by old id, and where the hashed value once falls relative
        // to 7 isn't evident, so the expected pairs are sorted before comparing.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(remap, expected) << c.what;
        for (const auto& [from, to] : expected)
            EXPECT_EQ(*renamedId(remap, from), to) << c.what;
        // Id 3 is either absent or, in the first case, kept as it was, and both look up as null.
        EXPECT_EQ(renamedId(remap, 3), nullptr) << c.what;
    }
}

TEST(RemapCollidingIds, LeavesBsIdsSharedWhenNothingCollides) {
    const auto a = withIds({1, 2, 3});
    const auto source = withIds({4, 5, 6});
    StrandSet b(*source);
    EXPECT_TRUE(remapCollidingIds(*a, b).empty());
    // Equal data pointers show that the copy still shares its id array with source: writing ids
    // back, even unchanged ones, would detach it.
    EXPECT_EQ(b.ids.get().data(), source->ids.get().data());
}

TEST(ConcurrentRemapCollidingIds, AnyThreadCountGivesTheSameDistinctIds) {
    std::vector<uint64_t> aIds;
    std::vector<uint64_t> bIds;
    for (uint64_t i = 0; i < 20000; ++i) {
        aIds.push_back(i * 3);
        // As 7 and 9000 have no common factor, the ids run through 0 to 8999 before repeating, so
        // each occurs two or three times. The multiples of 3 among them are also in a, which gives
        // collisions of both kinds.
        bIds.push_back((i * 7) % 9000);
    }
    const auto a = withIds(aIds);
    std::vector<uint64_t> reference;
    for (const std::size_t threads : {1u, 4u}) {
        optest::ThreadCountScope scope(threads);
        auto b = withIds(bIds);
        remapCollidingIds(*a, *b);
        // The single-thread pass sets the reference, and the pass with four threads is held to it.
        if (reference.empty())
            reference = b->ids.get();
        EXPECT_EQ(b->ids.get(), reference) << threads << " threads";
    }
    std::set<uint64_t> all(aIds.begin(), aIds.end());
    all.insert(reference.begin(), reference.end());
    // A set drops duplicates, so reaching the full 40000 proves that no id is left twice, within b
    // or across a and b.
    EXPECT_EQ(all.size(), aIds.size() + bIds.size());
}

} // namespace
} // namespace velloran
