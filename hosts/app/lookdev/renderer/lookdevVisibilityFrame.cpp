/*
 * Runs the compute hair path for one frame, using the objects that createVisibilityPath has built.
 * writeVisibilityBlocks queues the uniform data in frame.pending, recordVisibilityPasses then
 * refills the voxel volumes if volumeDirty_ is set and rasterizes and shades the hair into an
 * image, and recordHairComposite blends that image over the scene. They have to run in this order
 * within a frame. Both recording methods do nothing unless frame.visibility is set.
 */
#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/lookdev/renderer/LookdevResources.h"
#include "app/lookdev/renderer/lookdevFrame.h"
#include "app/lookdev/renderer/lookdevGpu.h"
#include "app/lookdev/renderer/lookdevVisibility.h"
#include "app/render/OrbitCamera.h"

#include <QColor>

#include <algorithm>
#include <cstring>
#include <vector>

namespace velloran::app {
namespace {

// The optical depth and voxel counts are sums of 32-bit words in this fixed point.
constexpr float fixedPointScale = 65536.0f;
constexpr float lightVolumeSpread = 0.785398f;

// Opens a batch if none is pending; the batch goes out with a later pass. QRhi copies the data at
// the call, so the caller may change the block and upload it again, as the loops below do.
template <typename Block>
void uploadVisibilityBlock(LookdevFrame& frame, QRhiBuffer* buffer, const Block& block) {
    if (!frame.pending)
        frame.pending = frame.rhi->nextResourceUpdateBatch();
    frame.pending->updateDynamicBuffer(buffer, 0, quint32(sizeof(Block)), &block);
}

// The clear kernel's block for `entries` entries of four words.
lookdev::Fill fillBlock(uint64_t entries, std::array<uint32_t, 4> values) {
    return {{uint32_t(entries), 256 * dispatchGrid(entries, 256).x, 0, 0}, values};
}

uint64_t pixelCount(QSize size) { return uint64_t(size.width()) * uint64_t(size.height()); }

// Four voxels to an entry, rounded up, matching the size of the voxel buffer: 5 voxels give 2
// entries.
uint64_t voxelEntries(const std::array<int32_t, 3>& dims) {
    return (uint64_t(dims[0]) * uint64_t(dims[1]) * uint64_t(dims[2]) + 3) / 4;
}

} // namespace

// The test for a grid matters beyond skipping work: writeVisibilityBlocks divides by the
// dimensions.
bool LookdevRenderer::visibilityFrameWanted(const LookdevFrame& frame) const {
    const Resources& set = *resources_;
    return set.pointsTexture && set.hairIndexCount > 0 && set.hairPipeline && hairPath_ == 1 &&
           set.visibilityReady && voxelDims_[0] > 0 && frame.rhi;
}

// Reads the opacity from frame.block and writes the voxel fields into it, so the block's material
// values must be set before this call and its upload must come after.
void LookdevRenderer::writeVisibilityBlocks(LookdevFrame& frame, const OrbitCamera& camera,
                                            const QMatrix4x4& viewProjection) {
    Resources& set = *resources_;
    const VoxelScale& scale = voxelScaleFromEnvironment();
    lookdev::Frame& block = frame.block;
    block.voxelLo = {voxelOrigin_[0], voxelOrigin_[1], voxelOrigin_[2], 1.0f};
    // The reciprocal of the grid's length on each axis turns a distance from the origin into a 0
    // to 1 volume coordinate. With 128 cells of 0.1, a point 6.4 from the origin lands at 0.5. The
    // last value converts the lookup offset from voxels to scene units.
    block.voxelScale = {1.0f / (float(voxelDims_[0]) * voxelSize_),
                        1.0f / (float(voxelDims_[1]) * voxelSize_),
                        1.0f / (float(voxelDims_[2]) * voxelSize_), scale.offset * voxelSize_};
    block.voxelParams = {lightVolumeSpread, frame.skyDirection.x, frame.skyDirection.y,
                         frame.skyDirection.z};

    if (!frame.pending)
        frame.pending = frame.rhi->nextResourceUpdateBatch();
    updateClumpLod(*frame.pending, camera, frame.frameSize);

    const DispatchGroups points = dispatchGrid(pointCount_, 256);
    const Vec3f eye = camera.eye();
    lookdev::Vis vis;
    std::memcpy(vis.viewProj.data(), viewProjection.constData(), sizeof(vis.viewProj));
    vis.eyeFrame = {eye.x, eye.y, eye.z, frame.stochastic ? float(frame.sample) : 0.0f};
    vis.target = {float(frame.frameSize.width()), float(frame.frameSize.height()),
                  float(set.size.width()), float(set.size.height())};
    // The lower bound on the pixel value prevents a division by zero.
    vis.params = {1.0f / std::max(frame.views[0].pixel[0], 1e-12f), hairMaterial_.widthScale,
                  block.specTT[3], frame.rhi->isYUpInFramebuffer() ? 0.0f : 1.0f};
    vis.params2 = {clumpLodActive_ ? 1.0f : 0.0f, set.surfaceRecords.empty() ? 0.0f : 1.0f,
                   frame.rhi->isYUpInNDC() ? 1.0f : 0.0f, 0.0f};
    vis.counts = {uint32_t(pointCount_), 256 * points.x, uint32_t(strandCount_), 0};
    // Same block for every raster pass except for the pass number in the last slot.
    for (size_t pass = 0; pass < set.visBuffers.size(); ++pass) {
        vis.params2[3] = float(pass);
        uploadVisibilityBlock(frame, set.visBuffers[pass].get(), vis);
    }
    // The first word of a pixel starts at the largest 32-bit value, the other three at zero.
    uploadVisibilityBlock(frame, set.fillBuffers[0].get(),
                          fillBlock(pixelCount(set.size), {0xFFFFFFFFu, 0, 0, 0}));
    // With clean volumes the kernels that read the blocks below do not run this frame, so there is
    // nothing to upload.
    if (!volumeDirty_)
        return;

    uploadVisibilityBlock(frame, set.fillBuffers[1].get(),
                          fillBlock(voxelEntries(voxelDims_), {0, 0, 0, 0}));
    lookdev::Grid grid;
    grid.gridLo = {voxelOrigin_[0], voxelOrigin_[1], voxelOrigin_[2], voxelSize_};
    grid.gridParams = {hairMaterial_.widthScale, block.specTT[3], fixedPointScale, scale.spread};
    grid.gridDims = {uint32_t(voxelDims_[0]), uint32_t(voxelDims_[1]), uint32_t(voxelDims_[2]), 0};
    grid.gridCounts = {uint32_t(pointCount_), 256 * points.x, 0, 0};
    uploadVisibilityBlock(frame, set.gridBuffers[0].get(), grid);
    // Volumes 0 to 2 integrate towards the lights and volume 3 towards the sky. A missing light
    // gets the up direction, which keeps the block defined although there is nothing to shadow.
    for (size_t k = 0; k < 4; ++k) {
        const Vec3f toward = k == 3                    ? frame.skyDirection
                             : k < frame.lights.size() ? frame.lights[k].direction
                                                       : Vec3f{0, 1, 0};
        grid.gridToward = {toward.x, toward.y, toward.z, 0.0f};
        grid.gridParams[3] = k < 3 ? scale.spread : scale.skySpread;
        uploadVisibilityBlock(frame, set.gridBuffers[1 + k].get(), grid);
    }
}

void LookdevRenderer::recordVisibilityPasses(LookdevFrame& frame) {
    if (!frame.visibility)
        return;
    Resources& set = *resources_;
    QRhiCommandBuffer& commands = *frame.commands;
    const DispatchGroups points = dispatchGrid(pointCount_, 256);
    const auto run = [&](QRhiComputePipeline* pipeline,
                         std::span<QRhiShaderResourceBindings* const> bindings, uint32_t x,
                         uint32_t y, uint32_t z) {
        runComputePass(commands, frame.pending, pipeline, bindings, x, y, z);
    };
    // Each step reads what the one before has written: the cleared buffer collects the hair, the
    // density volume is made from it, and the directional volumes from the density.
    if (volumeDirty_) {
        const DispatchGroups clear = dispatchGrid(voxelEntries(voxelDims_), 256);
        QRhiShaderResourceBindings* const clearVoxels = set.clearVoxelBindings.get();
        run(set.clearPipeline.get(), {&clearVoxels, 1}, clear.x, clear.y, 1);
        QRhiShaderResourceBindings* const voxelize = set.voxelizeBindings.get();
        run(set.voxelizePipeline.get(), {&voxelize, 1}, points.x, points.y, 1);
        const uint32_t gx = voxelGroups(voxelDims_, 0);
        const uint32_t gy = voxelGroups(voxelDims_, 1);
        const uint32_t gz = voxelGroups(voxelDims_, 2);
        QRhiShaderResourceBindings* const density = set.densityBindings.get();
        run(set.densityPipeline.get(), {&density, 1}, gx, gy, gz);
        // Separate passes: QRhi refuses a texture stored and sampled in one.
        std::vector<QRhiShaderResourceBindings*> volumes;
        // The volume of a disabled light keeps its old contents, so switching that light on
        // requires volumeDirty_ to be set again.
        for (size_t k = 0; k < 4; ++k) {
            const bool enabled = k < 3 ? frame.shadowLights[k] : lighting_.ambientOcclusion;
            if (enabled)
                volumes.push_back(set.volumeBindings[k].get());
        }
        run(set.volumePipeline.get(), volumes, gx, gy, gz);
        volumeDirty_ = false;
    }

    // Runs without surfaces too, so that the raster kernel samples a cleared texture. beginPass
    // takes over the batch, hence the pointer is reset right after.
    commands.beginPass(set.surfaceDepthTarget.get(), QColor(0, 0, 0, 0), {1.0f, 0}, frame.pending);
    frame.pending = nullptr;
    if (!set.surfaceRecords.empty()) {
        setViewportSize(frame.frameSize, passViewport);
        drawCalls_ +=
            drawSurfaces(commands, set, set.surfaceDepthPipeline.get(), 4, false, passViewport);
    }
    commands.endPass();

    const DispatchGroups clear = dispatchGrid(pixelCount(set.size), 256);
    QRhiShaderResourceBindings* const clearPixels = set.clearPixelBindings.get();
    run(set.clearPipeline.get(), {&clearPixels, 1}, clear.x, clear.y, 1);
    // The passes run in index order with one pipeline; the number in their vis buffer tells them
    // apart.
    for (const auto& raster : set.rasterBindings) {
        QRhiShaderResourceBindings* const bindings = raster.get();
        run(set.rasterPipeline.get(), {&bindings, 1}, points.x, points.y, 1);
    }
    QRhiShaderResourceBindings* const shade = set.shadeBindings.get();
    // One group per 8 x 8 pixels, rounded up so that the edges are covered: 1920 x 1080 gives 240
    // x 135 groups, and a height of 1081 gives 136.
    run(set.shadePipeline.get(), {&shade, 1}, uint32_t(frame.frameSize.width() + 7) / 8,
        uint32_t(frame.frameSize.height() + 7) / 8, 1);
}

// Needs the shaded hair image and a finished scene colour, because it blends the one over the
// other.
void LookdevRenderer::recordHairComposite(LookdevFrame& frame) {
    if (!frame.visibility)
        return;
    Resources& set = *resources_;
    // The clear colour has no effect here, as the target was created to preserve its contents.
    frame.commands->beginPass(set.compositeTarget.get(), QColor(0, 0, 0, 0), {1.0f, 0},
                              frame.pending);
    frame.pending = nullptr;
    setViewportSize(frame.frameSize, passViewport);
    drawFullScreen(*frame.commands, set.compositePipeline.get(), set.compositeBindings.get(),
                   passViewport);
    frame.commands->endPass();
}

} // namespace velloran::app
