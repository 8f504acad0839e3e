/*
 * Passes a table of renderer names to isSoftwareRasterizer and checks that the CPU ones give true,
 * and the GPU ones and the empty name false.
 */
#include "app/render/isSoftwareRasterizer.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(isSoftwareRasterizer, NamesTheCpuRasterizersAndNoGpu) {
    // The radeonsi name mentions LLVM 15.0.6 just as the first llvmpipe name does, yet expects
    // false, so a match on "LLVM" would fail here.
    const struct {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"LLVMPIPE", true},
        {"softpipe", true},
        {"lavapipe", true},
        {"llvmpipe (LLVM 12.0.0, 256 bits) (lavapipe)", true},
        {"Google SwiftShader", true},
        {"SwiftShader Device (Subzero)", true},
        {"NVIDIA GeForce RTX 3080/PCIe/SSE2", false},
        {"AMD Radeon RX 6800 (radeonsi, navi21, LLVM 15.0.6, DRM 3.49)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"Apple M1", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSoftwareRasterizer(QString::fromUtf8(c.name)), c.software) << c.name;
}

} // namespace
} // namespace velloran::app
