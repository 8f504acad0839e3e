// The orbit benchmark on a platform without a device that draws.
#include "app/benchmarks/benchmarkOrbit.h"
#include "app/window/MainWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace velloran::app {
namespace {

TEST(BenchmarkOrbitDevice, WithoutADeviceTheOrbitGivesZeroAndPrintsNothing) {
    MainWindow window;
    testing::internal::CaptureStdout();
    EXPECT_EQ(benchmarkOrbit(window, QSize(64, 48), 10), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string());
    EXPECT_EQ(window.lastMessage(), "No offscreen device to draw into");
}

} // namespace
} // namespace velloran::app
