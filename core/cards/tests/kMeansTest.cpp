#include "cards/kMeans.h"

#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

using Points = std::vector<std::vector<float>>;
using Labels = std::vector<int32_t>;

TEST(KMeans, DegenerateRequestsLabelEverythingZero) {
    const Points spread{{0, 0}, {10, 0}, {0, 10}, {10, 10}};
    struct Case {
        const char* name;
        Points points;
        uint64_t k;
        int iterations;
        Labels expected;
    };
    const Case cases[] = {
        {"k 1", spread, 1, 10, {0, 0, 0, 0}},
        {"k 0", spread, 0, 10, {0, 0, 0, 0}},
        {"no passes", spread, 3, 0, {0, 0, 0, 0}},
        {"no points", {}, 3, 10, {}},
        {"identical points", {{2, 3}, {2, 3}, {2, 3}}, 3, 10, {0, 0, 0}},
        {"fewer points than clusters", {{0, 0}, {5, 5}}, 4, 10, {0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kMeans(c.points, c.k, c.iterations), c.expected) << c.name;
}

TEST(KMeans, FindsSeparatedClustersLabelledByFirstAppearance) {
    // Three tight clusters, listed interleaved, starting with the last one seeded.
    const Points points{{9, 9, 0},    {0, 0, 0},    {0, 9, 0},    {9.1f, 9, 0},
                        {0.1f, 0, 0}, {0, 9.2f, 0}, {9, 9.1f, 0}, {0, 0.1f, 0}};
    EXPECT_EQ(kMeans(points, 3, 30), (Labels{0, 1, 2, 0, 1, 2, 0, 1}));
    EXPECT_EQ(kMeans(points, 2, 30).front(), 0);
}

TEST(KMeans, RefinesFromTheSeedsAndStopsWhenNothingChanges) {
    // Seeds 5 (nearest the mean) and 0 (farthest from it). The first pass puts 2.55 with 5;
    // once that centre has moved to the mean of its points, the second pass moves it to 0.
    const Points points{{0}, {2.55f}, {5}, {6}, {7}};
    EXPECT_EQ(kMeans(points, 2, 1), (Labels{0, 1, 1, 1, 1}));
    EXPECT_EQ(kMeans(points, 2, 30), (Labels{0, 0, 1, 1, 1}));
    EXPECT_EQ(kMeans(points, 2, 30), kMeans(points, 2, 30)) << "deterministic";
}

TEST(KMeans, SquaredDistanceOverTheFirstVector) {
    EXPECT_EQ(squaredDistance({1, 2}, {4, 6, 100}), 25.0f);
    EXPECT_EQ(squaredDistance({}, {4}), 0.0f);
}

TEST(ConcurrentKMeans, TasksGiveTheSerialLabels) {
    // Twelve point lists of 300 vectors of 29 features on a few wavy clusters.
    std::vector<Points> lists(12);
    for (std::size_t l = 0; l < lists.size(); ++l)
        for (int i = 0; i < 300; ++i) {
            std::vector<float> p(29);
            for (std::size_t d = 0; d < p.size(); ++d)
                p[d] = static_cast<float>(i % (3 + l)) + 0.1f * std::sin(0.7f * i + d + l);
            lists[l].push_back(p);
        }
    std::vector<Labels> serial;
    for (std::size_t l = 0; l < lists.size(); ++l)
        serial.push_back(kMeans(lists[l], 2 + l, 30));
    for (std::size_t threads : {1u, 0u}) {
        setThreadCount(threads);
        std::vector<Labels> parallel(lists.size());
        parallelFor(0, lists.size(),
                    [&](std::size_t l) { parallel[l] = kMeans(lists[l], 2 + l, 30); });
        EXPECT_EQ(parallel, serial) << threads;
    }
    setThreadCount(0);
}

} // namespace
} // namespace velloran
