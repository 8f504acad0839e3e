/*
 * Checks the numbering that gives each strand a distinct whole number below 4194304, kept in a
 * float. A strand starts from a 22-bit hash of its id and, if that value is taken, moves on to the
 * next free one. The tests repeat the hash to predict results, compare large inputs with a plain
 * serial version of the walk, and fill the range to its last value.
 */
#include "operators/stableStrandIds.h"

#include "graph/GraphError.h"
#include "operatorFixtures.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <tuple>
#include <unordered_map>

namespace velloran {
namespace {

// The mask keeps 22 bits, so values run from 0 to 4194303, all of which a float holds exactly.
uint64_t hashed(uint64_t id) { return hashMix(id ^ 0xc1d5) & 0x3fffff; }

// Two ids whose 22-bit hashes collide, the smaller first.
std::pair<uint64_t, uint64_t> collidingIds() {
    // Ids are tried in rising order, so the stored one is the smaller. The search must end: there
    // are only 4194304 hashes, so a repeat comes after at most one id more.
    std::unordered_map<uint64_t, uint64_t> seen;
    for (uint64_t id = 1;; ++id) {
        const auto [it, fresh] = seen.emplace(hashed(id), id);
        if (!fresh)
            return {it->second, id};
    }
}

TEST(StableStrandIds, ACollisionGivesTheSmallerIdTheHashAndTheOtherTheNextFreeValue) {
    const auto [smaller, larger] = collidingIds();
    const uint64_t h = hashed(smaller);
    ASSERT_EQ(hashed(larger), h);
    // The larger id comes first in the input, so giving the hash to whichever strand comes first
    // would fail here.
    const std::vector<float> ids = stableStrandIds({larger, 77, smaller});
    EXPECT_EQ(ids[2], static_cast<float>(h));
    EXPECT_EQ(ids[0], static_cast<float>((h + 1) & 0x3fffff));
    EXPECT_EQ(ids[1], static_cast<float>(hashed(77)));
    EXPECT_TRUE(stableStrandIds({}).empty());
}

TEST(StableStrandIds, AStrandKeepsItsNumberWhenOthersComeAndGo) {
    std::vector<uint64_t> few(500);
    std::iota(few.begin(), few.end(), uint64_t{9000});
    std::vector<uint64_t> many = few;
    for (uint64_t k = 0; k < 3000; ++k)
        many.push_back(70000 + 13 * k);
    // Reversed as well, so that a strand's place in the input changes along with its neighbours.
    std::reverse(many.begin(), many.end());
    const std::vector<float> before = stableStrandIds(few);
    const std::vector<float> after = stableStrandIds(many);
    std::unordered_map<uint64_t, float> byId;
    for (std::size_t i = 0; i < many.size(); ++i)
        byId[many[i]] = after[i];
    // Only strands that got their own hash before are compared; one pushed on by a collision may
    // land elsewhere when others are added.
    for (std::size_t i = 0; i < few.size(); ++i)
        if (static_cast<uint64_t>(before[i]) == hashed(few[i])) {
            EXPECT_EQ(byId[few[i]], before[i]) << "id " << few[i];
        }
}

// The numbering written out plainly: records sorted by hash, id and index, each taking the
// first free value from its hash on.
std::vector<float> plainStableIds(const std::vector<uint64_t>& ids) {
    std::vector<std::tuple<uint64_t, uint64_t, std::size_t>> records;
    for (std::size_t i = 0; i < ids.size(); ++i)
        records.emplace_back(hashed(ids[i]), ids[i], i);
    std::sort(records.begin(), records.end());
    // One flag per possible value. The walk below ends only while one is free, so there may be no
    // more ids than stableStrandIdLimit.
    std::vector<bool> taken(stableStrandIdLimit);
    std::vector<float> out(ids.size());
    for (const auto& [h, id, i] : records) {
        uint64_t value = h;
        while (taken[value])
            value = (value + 1) & 0x3fffff;
        taken[value] = true;
        out[i] = static_cast<float>(value);
    }
    return out;
}

TEST(StableStrandIds, ManyIdsNumberAsThePlainWalkDoesAtAnyThreadCount) {
    // Repeated ids (one hash each) in runs longer than the sort's blocks, whose probes take the
    // values after their hash, among ids in no order.
    std::vector<uint64_t> ids;
    for (uint64_t k = 0; k < 60000; ++k)
        ids.push_back(hashMix(k) % 50000);
    // These 17000 equal ids share one hash and so spread over at least as many values after it,
    // pushing on every id whose hash falls among them.
    ids.insert(ids.begin() + 20000, 17000, uint64_t{123456789});
    for (uint64_t k = 0; k < 30000; ++k)
        ids.push_back(k % 7 == 0 ? 77 : 5000000 + k);
    const std::vector<float> expected = plainStableIds(ids);
    for (const std::size_t threads : {1, 2, 8}) {
        const optest::ThreadCountScope scope(threads);
        const std::vector<float> numbers = stableStrandIds(ids);
        ASSERT_EQ(numbers.size(), expected.size());
        for (std::size_t i = 0; i < ids.size(); ++i)
            ASSERT_EQ(numbers[i], expected[i]) << "strand " << i << " at " << threads << " threads";
    }
}

TEST(StableStrandIds, EveryValueServesAtTheLimitAndOneMoreStrandIsAnError) {
    std::vector<uint64_t> ids(stableStrandIdLimit);
    std::iota(ids.begin(), ids.end(), uint64_t{1});
    std::vector<float> values = stableStrandIds(ids);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values.front(), 0.0f);
    EXPECT_EQ(values.back(), static_cast<float>(stableStrandIdLimit - 1));
    // As many values as the range has, none repeated and all within 0 to the limit less one: each
    // is used exactly once.
    EXPECT_EQ(std::adjacent_find(values.begin(), values.end()), values.end());

    // Id 0 is new, as the others start at 1, and no value is left for it.
    ids.push_back(0);
    EXPECT_EQ(optest::thrownMessage([&] { stableStrandIds(ids); }),
              "stable strand ids: more than 4194304 strands");
}

} // namespace
} // namespace velloran
