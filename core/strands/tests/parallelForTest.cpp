#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace velloran {
namespace {

TEST(ParallelFor, VisitsEveryIndexOnce) {
    std::vector<std::atomic<int>> hits(100000);
    parallelFor(
        0, hits.size(), [&](std::size_t i) { hits[i].fetch_add(1); }, 16);
    for (std::size_t i = 0; i < hits.size(); ++i)
        ASSERT_EQ(hits[i].load(), 1) << i;
}

TEST(ParallelFor, RethrowsTheBodysException) {
    EXPECT_THROW(parallelFor(
                     0, 1000,
                     [](std::size_t i) {
                         if (i == 500)
                             throw std::runtime_error("index 500");
                     },
                     1),
                 std::runtime_error);
}

} // namespace
} // namespace velloran
