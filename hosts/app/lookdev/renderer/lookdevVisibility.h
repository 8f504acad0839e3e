#pragma once

#include <array>
#include <cstdint>
#include <string_view>

class QRhi;
class QRhiCommandBuffer;

namespace velloran::app {

// The std140 blocks of the visibility kernels, laid out as the kernels declare them.
namespace lookdev {

// Binding 1 of the clear kernel: entries below fill.x, in rows of fill.y threads, become
// (values.x, values.y, values.y, values.y).
struct Fill {
    std::array<uint32_t, 4> fill{};
    std::array<uint32_t, 4> values{};
};
static_assert(sizeof(Fill) == 32);

// Binding 1 of the raster and shading kernels.
struct Vis {
    std::array<float, 16> viewProj{};
    std::array<float, 4> eyeFrame{};  // eye, sample
    std::array<float, 4> target{};    // frame size, screen size
    std::array<float, 4> params{};    // 1 / pixel.x, width scale, opacity, framebuffer y down
    std::array<float, 4> params2{};   // clump lod, surfaces, NDC y up, pass
    std::array<uint32_t, 4> counts{}; // points, threads per row, strands
    std::array<float, 4> voxel{};
};
static_assert(sizeof(Vis) == 160);

// Binding 1 of the voxel kernels.
struct Grid {
    std::array<float, 4> gridLo{};        // origin, voxel size
    std::array<float, 4> gridParams{};    // width scale, opacity, fixed-point scale, spread
    std::array<uint32_t, 4> gridDims{};   // X, Y, Z
    std::array<uint32_t, 4> gridCounts{}; // points, threads per row
    std::array<float, 4> gridToward{};    // the direction a volume integrates towards
};
static_assert(sizeof(Grid) == 80);

} // namespace lookdev

// The spreads of the light and sky volumes and the offset (in voxels) of their lookups.
struct VoxelScale {
    float spread = 0.785398f;
    float skySpread = 0.405f;
    float offset = 2.0f;
    friend bool operator==(const VoxelScale&, const VoxelScale&) = default;
};

// The numbers of a comma-separated text in that order; a field that is missing, not a number
// or not positive keeps its default.
VoxelScale parseVoxelScale(std::string_view text);

// VELLORAN_APP_VOXEL_SCALE, read the first time only.
const VoxelScale& voxelScaleFromEnvironment();

// Whether a kernel's stores reach every slice of a 3D image on the device: a 2 x 2 x 2 R32F
// volume is written by one compute pass, fetched into a buffer by a second and read back.
// Run once per device, on `commands` when it is recording a frame (outside any pass; the work
// recorded so far is then waited for), else in an offscreen frame of its own. A failure only
// keeps the raster path, like every other refusal of the path. False on the Null back end,
// without compute, and while recording without commands.
bool volumeStoresReachEverySlice(QRhi* rhi, QRhiCommandBuffer* commands = nullptr);

// The device can run the compute visibility path: it is not null, supports compute and 3D
// textures, RGBA16F for load and store and R32F 3D volumes for load and store, and passes
// volumeStoresReachEverySlice.
bool visibilitySupported(QRhi* rhi, QRhiCommandBuffer* commands = nullptr);

} // namespace velloran::app
