/*
 * Builds two diffusion strips, a preintegrated skin table and a subsurface kernel with one thread
 * and again with eight, then compares the results with no tolerance, so splitting the work must
 * not alter a rounding.
 */
#include "app/lookdev/ShadingTables.h"

#include "app/lookdev/SurfaceMaterial.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran::app {
namespace {

// Restores the default pool after a test that configured a thread count.
struct ThreadCountGuard {
    ~ThreadCountGuard() { setThreadCount(0); }
};

struct ParallelTables {
    std::vector<Vec3f> nearStrip;
    std::vector<Vec3f> farStrip;
    std::vector<float> skin;
    std::vector<SssTap> kernel;
};

// The thread count set here outlives the call, so a caller needs a ThreadCountGuard.
ParallelTables buildAt(std::size_t threads) {
    setThreadCount(threads);
    const Vec3f mm{3.67f, 1.37f, 0.68f};
    const Vec3f d = SurfaceMaterial{}.sssMeanFreePath;
    return {makeDiffusionStripTable(mm, 60.0f, 2048).values,
            makeDiffusionStripTable(mm, 20000.0f, 2048).values,
            preintegratedSkinTable(128, 64, 256), sssKernel(31, d, 5.0f * d.x)};
}

TEST(ConcurrentShadingTables, GiveTheSameBitsAtOneAndEightThreads) {
    ThreadCountGuard guard;
    const ParallelTables one = buildAt(1);
    const ParallelTables eight = buildAt(8);
    EXPECT_EQ(one.nearStrip, eight.nearStrip);
    EXPECT_EQ(one.farStrip, eight.farStrip);
    EXPECT_EQ(one.skin, eight.skin);
    // The loop indexes both kernels by the first one's length, so unequal sizes must end the test
    // here; the guard still runs.
    ASSERT_EQ(one.kernel.size(), eight.kernel.size());
    for (std::size_t i = 0; i < one.kernel.size(); ++i) {
        EXPECT_EQ(one.kernel[i].offset, eight.kernel[i].offset) << i;
        EXPECT_EQ(one.kernel[i].weight, eight.kernel[i].weight) << i;
    }
}

} // namespace
} // namespace velloran::app
