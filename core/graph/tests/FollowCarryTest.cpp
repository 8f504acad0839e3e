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
    EXPECT_EQ(FollowCarry(strands, rest, rest).carriedStrands(), strands);
}

TEST(ConcurrentFollowCarry, ThreadsAndParallelTasksShareOneCarry) {
    const auto rest = gridScalp(3);
    const auto current = turnedScalp(*rest, 90);
    const auto strands = manyStrands(*rest);
    const auto expected = followStrandsAlongScalp(strands, *rest, *current);
    const auto carry = std::make_shared<const FollowCarry>(strands, rest, current);
    std::vector<std::shared_ptr<const StrandSet>> fromThreads(8);
    std::vector<std::shared_ptr<const StrandSet>> fromTasks(64);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < fromThreads.size(); ++t)
        threads.emplace_back([&, t] {
            if (t == 0) // tasks that ask from inside a parallel loop of their own
                tbb::parallel_for(std::size_t{0}, fromTasks.size(),
                                  [&](std::size_t k) { fromTasks[k] = carry->carriedStrands(); });
            fromThreads[t] = carry->carriedStrands();
        });
    for (std::thread& thread : threads)
        thread.join();
    const auto first = fromThreads[0];
    ASSERT_NE(first, strands);
    for (const auto& result : fromThreads)
        EXPECT_EQ(result, first);
    for (const auto& result : fromTasks)
        EXPECT_EQ(result, first);
    EXPECT_EQ(first->points.get(), expected->points.get());
}

} // namespace
} // namespace velloran
