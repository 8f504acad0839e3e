/*
 * Runs a table of renderer names, CPU rasterisers first and then GPUs and the empty name, through
 * isSoftwareRasteriser and compares each answer with the flag beside it.
 */
#include "app/render/isSoftwareRasteriser.h"

#include <QString>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(IsSoftwareRasteriser, NamesTheCpuRasterisersAndNoGpu) {
    // The word LLVM alone must not count: the radeonsi and SVGA3D names contain it and expect
    // false. Case must not matter, as "LLVMPIPE" expects true like the lower-case name.
    const struct {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"LLVMPIPE", true},
        {"softpipe", true},
        {"SwiftShader Device (Subzero)", true},
        {"Google SwiftShader", true},
        {"lavapipe", true},
        {"Microsoft Basic Render Driver", true},
        {"D3D12 (Microsoft Basic Render Driver)", true},
        {"GDI Generic", true},
        {"Apple Software Renderer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 4090/PCIe/SSE2", false},
        {"AMD Radeon RX 7900 XTX (radeonsi, navi31, LLVM 15.0.7, DRM 3.54)", false},
        {"Apple M2 Pro", false},
        {"virgl (Mesa Intel(R) Iris(R) Xe Graphics)", false},
        {"SVGA3D; build: RELEASE; LLVM;", false},
        {"", false},
    };
    // The name is streamed into the failure, since all the cases share this one line.
    for (const auto& c : cases)
        EXPECT_EQ(isSoftwareRasteriser(QString::fromUtf8(c.name)), c.software) << c.name;
}

} // namespace
} // namespace velloran::app
