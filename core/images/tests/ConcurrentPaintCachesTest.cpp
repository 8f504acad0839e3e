/*
 * Eight threads request the shared tables and topologies of two scalps at once and compare them
 * with tables built beforehand by TexelTable::build. The expected values thus do not come from the
 * shared lookups under test.
 */
#include "images/SurfaceTopology.h"
#include "images/TexelTable.h"

#include "paintFixtures.h"

#include <gtest/gtest.h>

#include <thread>

namespace velloran {
namespace {

TEST(ConcurrentPaintCaches, ManyThreadsShareTablesAndTopologies) {
    const std::shared_ptr<ScalpMesh> scalps[2] = {testkit::gridScalp(6, 6),
                                                  testkit::twoIslandScalp(3)};
    std::shared_ptr<TexelTable> expected[2] = {TexelTable::build(*scalps[0], 24, 24),
                                               TexelTable::build(*scalps[1], 24, 24)};
    // Each thread adds to its own element and the vector is never resized while they run, so no
    // lock is needed.
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) {
                // Threads with even and odd numbers start on different scalps, and each switches
                // every round, so both scalps are in demand throughout.
                const int s = (i + round) % 2;
                const auto table = sharedTexelTable(*scalps[s], 24, 24);
                const auto topology = sharedSurfaceTopology(*scalps[s]);
                const bool same = table->samples.size() == expected[s]->samples.size() &&
                                  table->coverage == expected[s]->coverage &&
                                  table->edgeNeighbors == expected[s]->edgeNeighbors &&
                                  table->gutterSources == expected[s]->gutterSources &&
                                  topology->adjacency == expected[s]->topology->adjacency;
                mismatches[static_cast<std::size_t>(i)] += same ? 0 : 1;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

} // namespace
} // namespace velloran
