/*
 * Checks that FollowCarry moves strands from one scalp to another once and gives every asker the
 * same result. The first test covers the cases with nothing to carry, where the input itself comes
 * back. The others ask from plain threads and from tasks of a parallel loop, then share one check
 * against a direct call of followStrandsAlongScalp.
 */
#include "graph/FollowCarry.h"

#include "carryFixtures.h"
#include "graph/followStrandsAlongScalp.h"

#include <gtest/gtest.h>
#include <tbb/parallel_for.h>

#include <thread>

namespace velloran {
namespace {

using carrytest::gridScalp;
using carrytest::strandsAt;
using carrytest::turnedScalp;

std::shared_ptr<const StrandSet> manyStrands(const ScalpMesh& scalp) {
    std::vector<StrandRoot> roots;
    // The face index cycles through 0 to 17, so strand 18 is back on face 0; the large number
    // gives the carry enough work for askers to overlap.
    for (int i = 0; i < 5000; ++i)
        roots.push_back({i % 18, 0.25f, 0.25f});
    return strandsAt(scalp, roots, 8);
}

TEST(FollowCarry, MissingScalpsHandOutTheStrandsThemselves) {
    const auto rest = gridScalp(3);
    const auto strands = manyStrands(*rest);
    const FollowCarry noFrom(strands, nullptr, rest);
    const FollowCarry noTo(strands, rest, nullptr);
    EXPECT_EQ(noFrom.carriedStrands(), strands);
    EXPECT_EQ(noTo.carriedStrands(), strands);
    EXPECT_EQ(FollowCarry(nullptr, rest, rest).carriedStrands(), nullptr);
    // The same scalp on both sides also means nothing to carry, so the input pointer returns
    // instead of a copy.
    EXPECT_EQ(FollowCarry(strands, rest, rest).carriedStrands(), strands);
}

// Members are initialised in declaration order, and each later one uses those before it: the
// turned scalp needs the rest scalp, and the carry needs all three. Reordering them would read
// unset pointers.
struct CarryFixture {
    std::shared_ptr<const ScalpMesh> rest = gridScalp(3);
    std::shared_ptr<const ScalpMesh> current = turnedScalp(*rest, 90);
    std::shared_ptr<const StrandSet> strands = manyStrands(*rest);
    std::shared_ptr<const FollowCarry> carry =
        std::make_shared<const FollowCarry>(strands, rest, current);

    void expectOneCarry(const std::vector<std::shared_ptr<const StrandSet>>& results) const {
        const auto expected = followStrandsAlongScalp(strands, *rest, *current);
        ASSERT_FALSE(results.empty());
        // A different object from the input shows that a carry took place; the loop then compares
        // pointers, so equal copies would not pass.
        ASSERT_NE(results[0], strands);
        for (const auto& result : results)
            EXPECT_EQ(result, results[0]);
        EXPECT_EQ(results[0]->points.get(), expected->points.get());
    }
};

TEST(ConcurrentFollowCarry, ThreadsShareOneCarry) {
    const CarryFixture f;
    std::vector<std::shared_ptr<const StrandSet>> results(8);
    std::vector<std::thread> threads;
    // Each thread writes its own slot, so the results need no lock. The index is captured by value
    // because the loop goes on changing it.
    for (std::size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] { results[t] = f.carry->carriedStrands(); });
    for (std::thread& thread : threads)
        thread.join();
    f.expectOneCarry(results);
}

// Tasks of a parallel loop that ask while the carry runs its own loops on the same pool.
TEST(FollowCarry, TasksInsideAParallelLoopShareOneCarry) {
    const CarryFixture f;
    std::vector<std::shared_ptr<const StrandSet>> results(64);
    // A pool thread that waits inside the carry's own loops may pick up another of these 64 tasks
    // and ask again on the same stack; holding an ordinary lock across the carry could then block
    // for good.
    tbb::parallel_for(std::size_t{0}, results.size(),
                      [&](std::size_t k) { results[k] = f.carry->carriedStrands(); });
    f.expectOneCarry(results);
}

} // namespace
} // namespace velloran
