/*
 * Decides whether a device can draw hair with compute kernels and builds the GPU objects those
 * kernels work on. visibilitySupported queries QRhi for the features first and then runs a small
 * probe whose answer is kept per device. createVisibilityPath can be called repeatedly: it
 * compares sizes, counts and resource ids with those stored in the shared Resources, rebuilds what
 * has changed and sets visibilityReady once the whole set stands. updateVoxelGrid derives the grid
 * from the hair bounds on the way. Contents that a rebuild makes stale are flagged through
 * volumeDirty_ and clumpIdsKey_, for the frame to produce again.
 */
#include "app/lookdev/renderer/lookdevVisibility.h"

#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/lookdev/renderer/LookdevResources.h"
#include "app/lookdev/renderer/lookdevGpu.h"
#include "app/lookdev/renderer/lookdevPipelines.h"
#include "app/render/PerDevice.h"
#include "app/render/storageBufferLimit.h"

#include <QtGui/private/qrhi_p.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace velloran::app {
namespace {

using Binding = QRhiShaderResourceBinding;
using BindingList = std::vector<Binding>;
constexpr auto computeStage = Binding::ComputeStage;

// Four 32-bit words a pixel, which is also the entry size of the clear kernel, so one entry of its
// Fill block stands for one pixel. A 1920 x 1080 target takes 2,073,600 x 16 = 33,177,600 bytes.
constexpr uint32_t pixelRecordBytes = 16;

// The probe's answer per device, dropped with the device.
PerDevice<bool>& volumeProbeResults() {
    static PerDevice<bool> results;
    return results;
}

// One kernel writes the volume, a second copies it to a buffer, and the CPU compares the floats. A
// frame must be recording and no pass may be open. A resource or pipeline that cannot be created
// counts as a failed probe.
bool probeVolumeStores(QRhi& rhi, QRhiCommandBuffer& commands) {
    std::unique_ptr<QRhiTexture> volume(
        rhi.newTexture(QRhiTexture::R32F, 2, 2, 2, 1,
                       QRhiTexture::ThreeDimensional | QRhiTexture::UsedWithLoadStore));
    std::unique_ptr<QRhiBuffer> fetched(
        rhi.newBuffer(QRhiBuffer::Static, QRhiBuffer::StorageBuffer, 8 * sizeof(float)));
    std::unique_ptr<QRhiSampler> sampler(rhi.newSampler(
        QRhiSampler::Nearest, QRhiSampler::Nearest, QRhiSampler::None, QRhiSampler::ClampToEdge,
        QRhiSampler::ClampToEdge, QRhiSampler::ClampToEdge));
    if (!volume->create() || !fetched->create() || !sampler->create())
        return false;
    std::unique_ptr<QRhiShaderResourceBindings> store(rhi.newShaderResourceBindings());
    store->setBindings({Binding::imageStore(5, computeStage, volume.get(), 0)});
    std::unique_ptr<QRhiShaderResourceBindings> fetch(rhi.newShaderResourceBindings());
    fetch->setBindings({Binding::sampledTexture(6, computeStage, volume.get(), sampler.get()),
                        Binding::bufferLoadStore(4, computeStage, fetched.get())});
    if (!store->create() || !fetch->create())
        return false;
    std::unique_ptr<QRhiComputePipeline> storePipeline;
    std::unique_ptr<QRhiComputePipeline> fetchPipeline;
    const QString root = QLatin1String(lookdevShaderRoot);
    if (!makeComputePipeline(rhi, storePipeline, QStringLiteral("volume_store_probe.comp"),
                             store.get(), root) ||
        !makeComputePipeline(rhi, fetchPipeline, QStringLiteral("volume_fetch_probe.comp"),
                             fetch.get(), root))
        return false;

    // Two passes: QRhi refuses a texture written and sampled in one.
    commands.beginComputePass();
    commands.setComputePipeline(storePipeline.get());
    commands.setShaderResources(store.get());
    commands.dispatch(1, 1, 1);
    commands.endComputePass();
    // The readback writes into this local through a pointer, so it has to complete before the
    // function returns.
    QRhiBufferReadbackResult result;
    QRhiResourceUpdateBatch* readback = rhi.nextResourceUpdateBatch();
    readback->readBackBuffer(fetched.get(), 0, 8 * sizeof(float), &result);
    commands.beginComputePass();
    commands.setComputePipeline(fetchPipeline.get());
    commands.setShaderResources(fetch.get());
    commands.dispatch(1, 1, 1);
    // Handing the batch to the end of the pass places the copy after the dispatch that fills the
    // buffer.
    commands.endComputePass(readback);
    // Submits what the frame has recorded so far and waits for it, which also completes the
    // readback. Without it the size check below would see an empty result.
    rhi.finish();
    if (result.data.size() != qsizetype(8 * sizeof(float)))
        return false;
    // The eight voxels must come back as 1 to 8. Small whole numbers are exact in a float, so a
    // plain comparison is enough, and a single differing voxel fails the device.
    const auto* values = reinterpret_cast<const float*>(result.data.constData());
    for (int i = 0; i < 8; ++i)
        if (values[i] != float(i + 1))
            return false;
    return true;
}

// While a frame is recording, commands must not be null; volumeStoresReachEverySlice turns that
// case away before calling. Outside a frame the argument is ignored, as the offscreen frame brings
// its own command buffer.
bool runVolumeProbe(QRhi& rhi, QRhiCommandBuffer* commands) {
    if (!rhi.isFeatureSupported(QRhi::Compute))
        return false;
    if (rhi.isRecordingFrame())
        return probeVolumeStores(rhi, *commands);
    QRhiCommandBuffer* offscreen = nullptr;
    if (rhi.beginOffscreenFrame(&offscreen) != QRhi::FrameOpSuccess)
        return false;
    // The answer is held in a local so that the offscreen frame is closed after a failed probe
    // too.
    const bool reached = probeVolumeStores(rhi, *offscreen);
    rhi.endOffscreenFrame();
    return reached;
}

// The size is narrowed to 32 bits, so it has to be bounded beforehand: createVisibilityPath checks
// the pixel buffer against INT32_MAX, and a grid of at most 128 cells a side needs no more than 8
// MiB. Returns null on failure.
std::unique_ptr<QRhiBuffer> makeStorageBuffer(QRhi& rhi, uint64_t bytes) {
    std::unique_ptr<QRhiBuffer> buffer(
        rhi.newBuffer(QRhiBuffer::Static, QRhiBuffer::StorageBuffer, quint32(bytes)));
    if (!createRhiObject(*buffer))
        return nullptr;
    return buffer;
}

// The list may be a temporary, since QRhi copies the entries. The buffers and textures they point
// to are not owned by the set and must be alive when it is used.
std::unique_ptr<QRhiShaderResourceBindings> makeKernelBindings(QRhi& rhi, const BindingList& list) {
    std::unique_ptr<QRhiShaderResourceBindings> bindings(rhi.newShaderResourceBindings());
    bindings->setBindings(list.begin(), list.end());
    bindings->create();
    return bindings;
}

// Ids tell a rebuilt resource from its predecessor even if the new object lands at the same
// address, which a comparison of pointers would miss. A null resource gives 0.
uint64_t resourceId(const QRhiResource* resource) {
    return resource ? resource->globalResourceId() : 0;
}

} // namespace

// Walks the text field by field, cutting at each comma. With "0.5,,3" the spread becomes 0.5, the
// empty second field leaves skySpread at 0.405, and the offset becomes 3. Text after a third comma
// is not looked at.
VoxelScale parseVoxelScale(std::string_view text) {
    VoxelScale scale;
    float* fields[] = {&scale.spread, &scale.skySpread, &scale.offset};
    for (float* field : fields) {
        const size_t comma = text.find(',');
        const std::string_view number = text.substr(0, comma);
        float value = 0.0f;
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), value);
        // from_chars also accepts "inf" and "nan", hence the isfinite test. It does not skip
        // leading spaces, so a field that starts with one keeps its default.
        if (error == std::errc() && end != number.data() && std::isfinite(value) && value > 0.0f)
            *field = value;
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return scale;
}

// The static is initialised once, even with several threads calling, and the reference stays good
// for the rest of the run. Changing the variable after the first call has no effect.
const VoxelScale& voxelScaleFromEnvironment() {
    static const VoxelScale scale = [] {
        const char* text = std::getenv("VELLORAN_APP_VOXEL_SCALE");
        return text ? parseVoxelScale(text) : VoxelScale();
    }();
    return scale;
}

bool volumeStoresReachEverySlice(QRhi* rhi, QRhiCommandBuffer* commands) {
    if (!rhi || rhi->backend() == QRhi::Null || !rhi->isFeatureSupported(QRhi::Compute))
        return false;
    // The cache is consulted before the recording test, so a device already probed gets its answer
    // even during a frame without commands.
    if (const std::optional<bool> known = volumeProbeResults().find(rhi))
        return *known;
    // This refusal is not stored: it says nothing about the device, and a later call with commands
    // can still run the probe.
    if (rhi->isRecordingFrame() && !commands)
        return false;
    const bool reached = runVolumeProbe(*rhi, commands);
    // A negative answer is stored as well, so a device that fails is not probed again on later
    // calls.
    volumeProbeResults().add(rhi, reached);
    return reached;
}

bool visibilitySupported(QRhi* rhi, QRhiCommandBuffer* commands) {
    // The Null back end claims every feature and runs nothing.
    if (!rhi || rhi->backend() == QRhi::Null || !rhi->isFeatureSupported(QRhi::Compute) ||
        !rhi->isFeatureSupported(QRhi::ThreeDimensionalTextures) ||
        !rhi->isTextureFormatSupported(QRhiTexture::RGBA16F, QRhiTexture::UsedWithLoadStore) ||
        !rhi->isTextureFormatSupported(QRhiTexture::R32F, QRhiTexture::ThreeDimensional |
                                                              QRhiTexture::UsedWithLoadStore))
        return false;
    // Comes last because it may wait for the GPU, and because the probe creates a 3D R32F store
    // texture, whose support the queries above have established.
    return volumeStoresReachEverySlice(rhi, commands);
}

// Lays cubic cells over the hair bounds with the longest side split into 124 and a margin of two
// cells at either end. Bounds of 124 x 62 x 31 units give a cell of 1, an origin 2 units below the
// minimum and dimensions of 128 x 66 x 35. Without valid bounds the dimensions become zero, which
// createVisibilityPath and visibilityFrameWanted read as no grid.
void LookdevRenderer::updateVoxelGrid() {
    if (!hairBounds_.valid) {
        voxelDims_ = {0, 0, 0};
        return;
    }
    const Vec3f extent = hairBounds_.max - hairBounds_.min;
    const float e[3] = {extent.x, extent.y, extent.z};
    // The floor keeps the cell size above zero when the bounds shrink to a point, as it is a
    // divisor here and in writeVisibilityBlocks.
    const float largest = std::max({e[0], e[1], e[2], 0.0001f});
    const float cell = largest / 124.0f;
    const float lo[3] = {hairBounds_.min.x, hairBounds_.min.y, hairBounds_.min.z};
    voxelSize_ = cell;
    for (size_t axis = 0; axis < 3; ++axis) {
        voxelOrigin_[axis] = lo[axis] - 2.0f * cell;
        // Rounding in the division can push the longest side just past 124, which ceil would turn
        // into 125 and a total of 129; the clamp holds it at 128.
        voxelDims_[axis] = std::clamp(int32_t(std::ceil(e[axis] / cell)) + 4, 4, 128);
    }
}

// Each block below guards one group of resources with its own test, so a call with nothing changed
// creates nothing. The order matters: the binding sets need the buffers and textures, and the
// pipelines need the binding sets. False means that the path must not be used for now.
bool LookdevRenderer::createVisibilityPath(QRhi* rhi, QRhiCommandBuffer* commands) {
    Resources& set = *resources_;
    // Cleared first, so that each early return below leaves the path switched off for
    // visibilityFrameWanted.
    set.visibilityReady = false;
    const QSize screen = set.size;
    if (!visibilitySupported(rhi, commands) || !set.pointsTexture || !set.strandsTexture ||
        !set.pointColorsTexture || !set.sceneColor || screen.isEmpty())
        return false;
    const uint64_t pixelBytes =
        uint64_t(screen.width()) * uint64_t(screen.height()) * pixelRecordBytes;
    // Stores past the limit are undefined: the raster path draws instead.
    if (pixelBytes > storageBufferLimit(rhi) || pixelBytes > uint64_t(INT32_MAX))
        return false;

    // The sampler stands for the uniform buffers too: they have fixed sizes and are made along
    // with it, independent of window and hair.
    if (!set.volumeSampler) {
        set.volumeSampler.reset(rhi->newSampler(
            QRhiSampler::Linear, QRhiSampler::Linear, QRhiSampler::None, QRhiSampler::ClampToEdge,
            QRhiSampler::ClampToEdge, QRhiSampler::ClampToEdge));
        set.volumeSampler->create();
        for (auto& buffer : set.visBuffers)
            if (!ensureBuffer(*rhi, buffer, QRhiBuffer::Dynamic, QRhiBuffer::UniformBuffer,
                              sizeof(lookdev::Vis)))
                return reportVisibilityFailure(__LINE__);
        for (auto& buffer : set.gridBuffers)
            if (!ensureBuffer(*rhi, buffer, QRhiBuffer::Dynamic, QRhiBuffer::UniformBuffer,
                              sizeof(lookdev::Grid)))
                return reportVisibilityFailure(__LINE__);
        for (auto& buffer : set.fillBuffers)
            if (!ensureBuffer(*rhi, buffer, QRhiBuffer::Dynamic, QRhiBuffer::UniformBuffer,
                              sizeof(lookdev::Fill)))
                return reportVisibilityFailure(__LINE__);
    }

    if (set.pixelSize != screen || !set.pixelBuffer) {
        set.pixelBuffer.reset();
        // The target refers to the depth texture and the depth buffer replaced below, so it is
        // dropped before them.
        set.surfaceDepthTarget.reset();
        set.pixelBuffer = makeStorageBuffer(*rhi, pixelBytes);
        if (!set.pixelBuffer)
            return reportVisibilityFailure(__LINE__);
        // Read back for screenshots of the hair alone.
        set.hairImage =
            makeTexture(*rhi, QRhiTexture::RGBA16F, screen, 1,
                        QRhiTexture::UsedWithLoadStore | QRhiTexture::UsedAsTransferSource);
        set.surfaceDepth =
            makeTexture(*rhi, QRhiTexture::R32F, screen, 1, QRhiTexture::RenderTarget);
        set.surfaceDepthStencil = makeRenderBuffer(*rhi, QRhiRenderBuffer::DepthStencil, screen, 1);
        if (!set.hairImage || !set.surfaceDepth || !set.surfaceDepthStencil)
            return reportVisibilityFailure(__LINE__);
        set.surfaceDepthTarget.reset(rhi->newTextureRenderTarget(QRhiTextureRenderTargetDescription(
            QRhiColorAttachment(set.surfaceDepth.get()), set.surfaceDepthStencil.get())));
        // The pass descriptor outlives a resize. Pipelines are built against it, and as the
        // attachment formats stay the same, it also fits the new target.
        if (!set.surfaceDepthPass)
            set.surfaceDepthPass.reset(set.surfaceDepthTarget->newCompatibleRenderPassDescriptor());
        set.surfaceDepthTarget->setRenderPassDescriptor(set.surfaceDepthPass.get());
        if (!createRhiObject(*set.surfaceDepthTarget)) {
            set.surfaceDepthTarget.reset();
            return reportVisibilityFailure(__LINE__);
        }
        // Recorded after the whole group has succeeded. After a failure on resize the old size
        // remains, and the next call tries again.
        set.pixelSize = screen;
    }

    // The scene colour texture is not made here, so its replacement is noticed by its id.
    const uint64_t sceneColorId = set.sceneColor->globalResourceId();
    if (!set.compositeTarget || sceneColorId != set.sceneColorId) {
        QRhiTextureRenderTargetDescription description{QRhiColorAttachment(set.sceneColor.get())};
        // The hair is blended over a scene that is already drawn; without PreserveColorContents
        // the start of the pass would clear it.
        set.compositeTarget.reset(rhi->newTextureRenderTarget(
            description, QRhiTextureRenderTarget::PreserveColorContents));
        if (!set.compositePass)
            set.compositePass.reset(set.compositeTarget->newCompatibleRenderPassDescriptor());
        set.compositeTarget->setRenderPassDescriptor(set.compositePass.get());
        if (!createRhiObject(*set.compositeTarget)) {
            set.compositeTarget.reset();
            return reportVisibilityFailure(__LINE__);
        }
        set.sceneColorId = sceneColorId;
    }

    // At least one element, because a buffer of zero bytes cannot be created. The buffer only
    // grows: going from 1000 strands to 800 keeps it, going to 1200 replaces it.
    const uint64_t strands = std::max<uint64_t>(1, strandCount_);
    if (!set.lodBuffer || set.lodCount < strands) {
        set.lodBuffer.reset();
        set.lodCount = strands;
        set.lodBuffer = makeStorageBuffer(*rhi, strands * sizeof(float));
        // The frame uploads the exponents again for the new buffer.
        clumpIdsKey_ = 0;
        if (!set.lodBuffer)
            return reportVisibilityFailure(__LINE__);
    }

    updateVoxelGrid();
    if (voxelDims_[0] <= 0)
        return false;
    if (voxelDims_ != set.gridDims || !set.densityVolume) {
        // Voxels are packed as four 32-bit words to a 16-byte entry, rounded up: 5 voxels take 2
        // entries, 32 bytes. voxelEntries in the frame code rounds the same way and has to stay in
        // step.
        const uint64_t voxels =
            uint64_t(voxelDims_[0]) * uint64_t(voxelDims_[1]) * uint64_t(voxelDims_[2]);
        set.voxelBuffer = makeStorageBuffer(*rhi, (voxels + 3) / 4 * 16);
        if (!set.voxelBuffer)
            return reportVisibilityFailure(__LINE__);
        if (!makeVolumeTexture(*rhi, set.densityVolume, voxelDims_))
            return reportVisibilityFailure(__LINE__);
        for (auto& volume : set.hairVolumes)
            if (!makeVolumeTexture(*rhi, volume, voxelDims_))
                return reportVisibilityFailure(__LINE__);
        // Stored once the buffer and the volumes all exist. The new volumes hold no data yet, so
        // they are marked for filling.
        set.gridDims = voxelDims_;
        volumeDirty_ = true;
        // The surfaces sample the volumes.
        for (const auto& record : set.surfaceRecords)
            record->mainBindings.reset();
    }

    // The ids of the resources that can be replaced behind the binding sets. A resource newly
    // bound below belongs in this key if it can be recreated; otherwise the sets would go on
    // pointing to the old one. The vis, grid and fill buffers are absent because they are made
    // once.
    const std::array<uint64_t, 18> key{resourceId(set.pointsTexture.get()),
                                       resourceId(set.strandsTexture.get()),
                                       resourceId(set.pointColorsTexture.get()),
                                       resourceId(set.frameBuffer.get()),
                                       resourceId(set.blitBuffer.get()),
                                       resourceId(set.pixelBuffer.get()),
                                       resourceId(set.lodBuffer.get()),
                                       resourceId(set.voxelBuffer.get()),
                                       resourceId(set.hairImage.get()),
                                       resourceId(set.surfaceDepth.get()),
                                       resourceId(set.densityVolume.get()),
                                       resourceId(set.hairVolumes[0].get()),
                                       resourceId(set.hairVolumes[1].get()),
                                       resourceId(set.hairVolumes[2].get()),
                                       resourceId(set.hairVolumes[3].get()),
                                       resourceId(set.shadowTargets[0].map.get()),
                                       resourceId(set.shadowTargets[1].map.get()),
                                       resourceId(set.shadowTargets[2].map.get())};
    if (key != set.bindingKey || !set.rasterBindings[0] || !set.volumeBindings[0] ||
        !set.shadeBindings) {
        QRhiSampler* nearest = set.sNearest.get();
        // Nearest filtering, because these textures are read as records, and blending neighbouring
        // texels would mix unrelated values.
        const auto hairTexture = [&](int binding, QRhiTexture* texture) {
            return Binding::sampledTexture(binding, computeStage, texture, nearest);
        };
        set.clearPixelBindings = makeKernelBindings(
            *rhi, {Binding::uniformBuffer(1, computeStage, set.fillBuffers[0].get()),
                   Binding::bufferLoadStore(4, computeStage, set.pixelBuffer.get())});
        set.clearVoxelBindings = makeKernelBindings(
            *rhi, {Binding::uniformBuffer(1, computeStage, set.fillBuffers[1].get()),
                   Binding::bufferLoadStore(4, computeStage, set.voxelBuffer.get())});
        // The sets differ in their vis buffer alone, which carries the number of the pass. Shading
        // below shares the buffer of pass 1.
        for (size_t k = 0; k < set.rasterBindings.size(); ++k)
            set.rasterBindings[k] = makeKernelBindings(
                *rhi,
                {Binding::uniformBuffer(1, computeStage, set.visBuffers[k].get()),
                 hairTexture(2, set.pointsTexture.get()), hairTexture(3, set.strandsTexture.get()),
                 Binding::bufferLoadStore(4, computeStage, set.pixelBuffer.get()),
                 Binding::bufferLoad(5, computeStage, set.lodBuffer.get()),
                 hairTexture(6, set.surfaceDepth.get())});
        BindingList shade{Binding::uniformBuffer(0, computeStage, set.frameBuffer.get()),
                          Binding::uniformBuffer(1, computeStage, set.visBuffers[1].get()),
                          hairTexture(2, set.pointsTexture.get()),
                          hairTexture(3, set.strandsTexture.get()),
                          hairTexture(9, set.pointColorsTexture.get()),
                          Binding::bufferLoadStore(4, computeStage, set.pixelBuffer.get()),
                          Binding::imageStore(7, computeStage, set.hairImage.get(), 0)};
        // Bindings 25 to 27 take the shadow maps and 34 to 37 the volumes. The volumes are in the
        // order of the grid buffers: three lights, then the sky.
        for (int k = 0; k < 3; ++k)
            shade.push_back(hairTexture(25 + k, set.shadowTargets[size_t(k)].map.get()));
        for (int k = 0; k < 4; ++k)
            shade.push_back(Binding::sampledTexture(
                34 + k, computeStage, set.hairVolumes[size_t(k)].get(), set.volumeSampler.get()));
        set.shadeBindings = makeKernelBindings(*rhi, shade);
        set.voxelizeBindings = makeKernelBindings(
            *rhi,
            {Binding::uniformBuffer(1, computeStage, set.gridBuffers[0].get()),
             hairTexture(2, set.pointsTexture.get()), hairTexture(3, set.strandsTexture.get()),
             Binding::bufferLoadStore(4, computeStage, set.voxelBuffer.get())});
        set.densityBindings = makeKernelBindings(
            *rhi, {Binding::uniformBuffer(1, computeStage, set.gridBuffers[0].get()),
                   Binding::bufferLoad(4, computeStage, set.voxelBuffer.get()),
                   Binding::imageStore(5, computeStage, set.densityVolume.get(), 0)});
        // Grid buffer 0 belongs to voxelizing and density, so volume k reads buffer 1 + k.
        for (size_t k = 0; k < set.volumeBindings.size(); ++k)
            set.volumeBindings[k] = makeKernelBindings(
                *rhi, {Binding::uniformBuffer(1, computeStage, set.gridBuffers[1 + k].get()),
                       Binding::sampledTexture(6, computeStage, set.densityVolume.get(),
                                               set.volumeSampler.get()),
                       Binding::imageStore(5, computeStage, set.hairVolumes[k].get(), 0)});
        set.compositeBindings = makeKernelBindings(
            *rhi,
            {Binding::uniformBuffer(3, Binding::VertexStage | Binding::FragmentStage,
                                    set.blitBuffer.get()),
             Binding::sampledTexture(10, Binding::FragmentStage, set.hairImage.get(), nearest)});
        set.bindingKey = key;
        volumeDirty_ = true;
    }

    // The raster pipeline stands for the whole group, which is built once. Binding sets made later
    // still fit, because QRhi asks for a compatible layout and not for the same object.
    if (set.rasterPipeline) {
        set.visibilityReady = true;
        return true;
    }
    const struct {
        std::unique_ptr<QRhiComputePipeline>& pipeline;
        const char* shader;
        QRhiShaderResourceBindings* bindings;
    } kernels[] = {{set.clearPipeline, "hair_clear.comp", set.clearPixelBindings.get()},
                   {set.rasterPipeline, "hair_raster.comp", set.rasterBindings[0].get()},
                   {set.shadePipeline, "hair_shade.comp", set.shadeBindings.get()},
                   {set.voxelizePipeline, "hair_voxelize.comp", set.voxelizeBindings.get()},
                   {set.densityPipeline, "hair_density.comp", set.densityBindings.get()},
                   {set.volumePipeline, "hair_volume.comp", set.volumeBindings[0].get()}};
    for (const auto& kernel : kernels) {
        if (!makeComputePipeline(*rhi, kernel.pipeline, QLatin1String(kernel.shader),
                                 kernel.bindings, shaderRoot)) {
            // Dropping the raster pipeline makes the next call build the group again instead of
            // taking the shortcut above with part of it missing.
            set.rasterPipeline.reset();
            return reportVisibilityFailure(__LINE__);
        }
    }
    const QShader vertex = loadLookdevShader(QStringLiteral("fullscreen.vert"), shaderRoot);
    const QShader fragment = loadLookdevShader(QStringLiteral("hair_composite.frag"), shaderRoot);
    set.compositePipeline.reset(rhi->newGraphicsPipeline());
    set.compositePipeline->setShaderStages(
        {{QRhiShaderStage::Vertex, vertex}, {QRhiShaderStage::Fragment, fragment}});
    set.compositePipeline->setShaderResourceBindings(set.compositeBindings.get());
    set.compositePipeline->setRenderPassDescriptor(set.compositePass.get());
    set.compositePipeline->setCullMode(QRhiGraphicsPipeline::None);
    set.compositePipeline->setDepthOp(QRhiGraphicsPipeline::LessOrEqual);
    // The hair colour already contains its alpha, so the source factor is One. Hair of 0.3 at
    // alpha 0.6 over a scene of 0.8 gives 0.3 + 0.8 x 0.4 = 0.62.
    QRhiGraphicsPipeline::TargetBlend premultiplied;
    premultiplied.enable = true;
    premultiplied.srcColor = QRhiGraphicsPipeline::One;
    premultiplied.dstColor = QRhiGraphicsPipeline::OneMinusSrcAlpha;
    premultiplied.srcAlpha = QRhiGraphicsPipeline::One;
    premultiplied.dstAlpha = QRhiGraphicsPipeline::OneMinusSrcAlpha;
    set.compositePipeline->setTargetBlends({premultiplied});
    if (!vertex.isValid() || !fragment.isValid() || !set.compositePipeline->create()) {
        set.compositePipeline.reset();
        set.rasterPipeline.reset();
        return reportVisibilityFailure(__LINE__);
    }
    set.visibilityReady = true;
    return true;
}

} // namespace velloran::app
