/*
 * Prepares the look-dev renderer for a frame and manages the lifetime of its GPU objects. prepare
 * makes the targets, queues the uploads and then makes the pipelines, in that order, because each
 * step uses what the one before it left. createTargets makes only what is absent or of the wrong
 * size, and takes an object made late in a group as the sign that the group is whole. Where new
 * textures have lost their contents it raises dirty flags, which later steps read to fill them
 * again. releaseResources returns everything to the state before the first frame.
 */
#include "app/lookdev/renderer/lookdevTargets.h"

#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/lookdev/renderer/LookdevResources.h"
#include "app/lookdev/renderer/lookdevGpu.h"

#include <algorithm>
#include <cmath>

namespace velloran::app {
namespace {

// uploadEnvironment writes a 128 x 64 image and its halvings into the textures of this size, so
// the two have to change together.
constexpr QSize lookupTextureSize(128, 64);

std::unique_ptr<QRhiSampler> makeSampler(QRhi& rhi, QRhiSampler::Filter filter,
                                         QRhiSampler::Filter mip, QRhiSampler::AddressMode u,
                                         QRhiSampler::AddressMode v, QRhiSampler::AddressMode w) {
    // The one filter serves for both magnifying and minifying; mip filtering is chosen apart, and
    // None keeps sampling to level 0.
    std::unique_ptr<QRhiSampler> sampler(rhi.newSampler(filter, filter, mip, u, v, w));
    sampler->create();
    return sampler;
}

std::unique_ptr<QRhiBuffer> makeUniformBuffer(QRhi& rhi, uint32_t size) {
    std::unique_ptr<QRhiBuffer> buffer(
        rhi.newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::UniformBuffer, size));
    buffer->create();
    return buffer;
}

// A render target of the description whose pass is `pass`, made from the target when absent:
// pipelines made against a kept pass stay valid for every target made after it.
std::unique_ptr<QRhiTextureRenderTarget>
makeRenderTarget(QRhi& rhi, const QRhiTextureRenderTargetDescription& description,
                 std::unique_ptr<QRhiRenderPassDescriptor>& pass,
                 QRhiTextureRenderTarget::Flags flags = {}) {
    std::unique_ptr<QRhiTextureRenderTarget> target(rhi.newTextureRenderTarget(description, flags));
    if (!pass)
        pass.reset(target->newCompatibleRenderPassDescriptor());
    // Has to be set before the target is created. The target does not own the pass, so the
    // caller's pointer must outlive it.
    target->setRenderPassDescriptor(pass.get());
    if (!createRhiObject(*target))
        return nullptr;
    return target;
}

QRhiTextureRenderTargetDescription colorOnly(QRhiTexture* texture) {
    return QRhiTextureRenderTargetDescription(QRhiColorAttachment(texture));
}

QRhiTextureRenderTargetDescription colorWithDepth(QRhiTexture* texture,
                                                  QRhiRenderBuffer* depthStencil) {
    return QRhiTextureRenderTargetDescription(QRhiColorAttachment(texture), depthStencil);
}

// Targets are RGBA16F or R32F, sampled after they are drawn.
std::unique_ptr<QRhiTexture> makeTargetTexture(QRhi& rhi, QRhiTexture::Format format, QSize size) {
    return makeTexture(rhi, format, size, 1, QRhiTexture::RenderTarget);
}

} // namespace

QSize screenTargetSize(QSize window, float resolutionScale) {
    // A scale of 0.1 counts as 0.25. Halves round up, so a 1919 x 1 window at 0.5 gives 960 x 1,
    // and a window side of 0 still gives a target side of 1, as a texture cannot be empty.
    const float s = std::clamp(resolutionScale, 0.25f, 2.0f);
    const auto side = [s](int pixels) { return std::max(1, int(std::lround(pixels * s))); };
    return QSize(side(window.width()), side(window.height()));
}

bool LookdevRenderer::prepare(QRhi* rhi, QRhiCommandBuffer* commands, QRhiRenderTarget* target) {
    if (!isSupported(rhi))
        return false;
    // Comes before the uploads: they write into textures made here and read the dirty flags raised
    // here.
    if (!createTargets(rhi, target))
        return false;
    // Taken only after the checks above, so an early return does not hold on to a batch. QRhi's
    // pool of batches is limited, and it returns null when none is free.
    QRhiResourceUpdateBatch* batch = rhi->nextResourceUpdateBatch();
    if (!batch)
        return false;
    uploadHair(*rhi, *batch);
    uploadEnvironment(*rhi, *batch);
    uploadSurfaces(*rhi, *batch);
    // Submitting hands the batch back to QRhi; it must not be used after this line.
    commands->resourceUpdate(batch);
    // Given the command buffer after the uploads were recorded, so whatever it records comes later
    // than they do.
    if (hairPath_ == 1)
        createVisibilityPath(rhi, commands);
    else
        resources_->visibilityReady = false;
    return createPipelines(rhi, target);
}

bool LookdevRenderer::createTargets(QRhi* rhi, QRhiRenderTarget* target) {
    // Objects made by one QRhi cannot be used with another, so a change of device drops them all.
    if (resources_->rhi && resources_->rhi != rhi)
        releaseResources();
    // Taken after the release above, which replaces the object that resources_ points to.
    Resources& set = *resources_;
    set.rhi = rhi;
    // True where y points up in clip space but down in the framebuffer, as on Direct3D and Metal.
    // OpenGL has both up and Vulkan both down, so neither flips.
    set.flipY = rhi->isYUpInNDC() && !rhi->isYUpInFramebuffer();

    // Each object is made when absent, so that a step that failed goes on where it stopped.
    using S = QRhiSampler;
    if (!set.sLinear)
        set.sLinear =
            makeSampler(*rhi, S::Linear, S::None, S::ClampToEdge, S::ClampToEdge, S::ClampToEdge);
    if (!set.hairVolumeFallback) {
        set.hairVolumeFallback.reset(
            rhi->newTexture(QRhiTexture::R32F, 1, 1, 1, 1, QRhiTexture::ThreeDimensional));
        if (!createRhiObject(*set.hairVolumeFallback)) {
            // A texture whose creation failed must not stay behind, or the check for an absent one
            // would pass it over on the next call.
            set.hairVolumeFallback.reset();
            // The line number tells the failing step apart, as the failures here all report
            // through the same function.
            return reportTargetsFailure(__LINE__);
        }
    }
    if (!set.sNearest)
        set.sNearest =
            makeSampler(*rhi, S::Nearest, S::None, S::ClampToEdge, S::ClampToEdge, S::Repeat);
    if (!set.sMipRepeat)
        set.sMipRepeat = makeSampler(*rhi, S::Linear, S::Linear, S::Repeat, S::Repeat, S::Repeat);
    // Repeats in u but clamps in v: sampling wraps round the sides of a map without mixing its top
    // row with its bottom row.
    if (!set.sMipClamp)
        set.sMipClamp =
            makeSampler(*rhi, S::Linear, S::Linear, S::Repeat, S::ClampToEdge, S::Repeat);

    if (!set.envPrefiltered) {
        set.envPrefiltered =
            makeTexture(*rhi, QRhiTexture::RGBA32F, lookupTextureSize, 1, QRhiTexture::MipMapped);
        if (!set.envPrefiltered)
            return reportTargetsFailure(__LINE__);
        // The new texture is empty. uploadEnvironment runs later in the same prepare and fills
        // both environment textures.
        environmentDirty_ = true;
    }
    // The frame buffer stands for this whole group. The sizes are in bytes, and each has to cover
    // the uniform block written into it.
    if (!set.frameBuffer) {
        set.frameBuffer = makeUniformBuffer(*rhi, 1504);
        for (auto& view : set.viewBuffers)
            view = makeUniformBuffer(*rhi, 192);
        set.accumBlitBuffer = makeUniformBuffer(*rhi, 16);
        set.blitBuffer = makeUniformBuffer(*rhi, 16);
    }
    if (!set.environmentMap) {
        set.environmentMap = makeTexture(*rhi, QRhiTexture::RGBA32F, lookupTextureSize, 1, {});
        if (!set.environmentMap)
            return reportTargetsFailure(__LINE__);
        environmentDirty_ = true;
    }

    for (size_t i = 0; i < set.domTargets.size(); ++i) {
        DeepOpacityTarget& map = set.domTargets[i];
        const int edge = deepOpacityMapSizes[i];
        // The layers target is made last: with it the record is whole.
        if (map.layersTarget && map.size == edge)
            continue;
        // Starting from an empty record drops whatever a failed attempt or another size left,
        // passes included, so old and new parts are never mixed.
        map = DeepOpacityTarget();
        map.size = edge;
        // The new maps hold nothing yet, so the light maps have to be drawn again.
        shadowsDirty_ = true;
        const QSize size(edge, edge);
        // Depth goes into an R32F colour texture because it is sampled later; the depth-stencil
        // beside it is a render buffer, which cannot be sampled.
        map.depth = makeTargetTexture(*rhi, QRhiTexture::R32F, size);
        map.layers = makeTargetTexture(*rhi, QRhiTexture::RGBA16F, size);
        map.depthStencil = makeRenderBuffer(*rhi, QRhiRenderBuffer::DepthStencil, size, 1);
        if (!map.depth || !map.layers || !map.depthStencil)
            return reportTargetsFailure(__LINE__);
        map.depthTarget = makeRenderTarget(
            *rhi, colorWithDepth(map.depth.get(), map.depthStencil.get()), map.depthPass);
        if (!map.depthTarget)
            return reportTargetsFailure(__LINE__);
        // As the scene's kept target: light maps drawn in slices go on where they stopped.
        if (rhi->backend() == QRhi::OpenGLES2) {
            using T = QRhiTextureRenderTarget;
            // Shares textures and pass with depthTarget. The flags make it load what is already
            // there instead of clearing it.
            map.depthKeptTarget = makeRenderTarget(
                *rhi, colorWithDepth(map.depth.get(), map.depthStencil.get()), map.depthPass,
                T::PreserveColorContents | T::PreserveDepthStencilContents);
            // The kept target comes first here, so it is the one that makes layersPass;
            // layersTarget then takes that pass over.
            map.layersKeptTarget = makeRenderTarget(*rhi, colorOnly(map.layers.get()),
                                                    map.layersPass, T::PreserveColorContents);
            if (!map.depthKeptTarget || !map.layersKeptTarget)
                return reportTargetsFailure(__LINE__);
        }
        map.layersTarget = makeRenderTarget(*rhi, colorOnly(map.layers.get()), map.layersPass);
        if (!map.layersTarget)
            return reportTargetsFailure(__LINE__);
    }

    const QSize shadowSize(shadowMapSize, shadowMapSize);
    // One depth-stencil serves all the shadow maps, so a shadow pass cannot count on finding its
    // own depth there after another has been drawn.
    if (!set.shadowDepthStencil) {
        set.shadowDepthStencil =
            makeRenderBuffer(*rhi, QRhiRenderBuffer::DepthStencil, shadowSize, 1);
        if (!set.shadowDepthStencil)
            return reportTargetsFailure(__LINE__);
    }
    // A shadow's target is made after its map, so a record with a target is complete and is left
    // alone.
    for (ShadowTarget& shadow : set.shadowTargets) {
        if (shadow.target)
            continue;
        shadowsDirty_ = true;
        shadow = ShadowTarget();
        shadow.map = makeTargetTexture(*rhi, QRhiTexture::R32F, shadowSize);
        if (!shadow.map)
            return reportTargetsFailure(__LINE__);
        shadow.target = makeRenderTarget(
            *rhi, colorWithDepth(shadow.map.get(), set.shadowDepthStencil.get()), shadow.pass);
        if (!shadow.target)
            return reportTargetsFailure(__LINE__);
    }

    if (!set.sssBuffers[0]) {
        for (auto& buffer : set.sssBuffers)
            buffer = makeUniformBuffer(*rhi, 544);
        set.sssBlitBuffer = makeUniformBuffer(*rhi, 16);
    }

    const QSize size = screenTargetSize(target->pixelSize(), lighting_.resolutionScale);
    // The last accumulation target is made last: with it the screen targets are whole.
    if (size == set.size && set.accumTargets.back())
        return true;

    // The old targets go before their textures do; a failure below leaves none, so the next
    // call makes them again.
    set.sssTarget.reset();
    for (auto& blur : set.sssBlurTargets)
        blur.reset();
    set.sssIrradiance = makeTargetTexture(*rhi, QRhiTexture::RGBA16F, size);
    set.sssDepth = makeTargetTexture(*rhi, QRhiTexture::R32F, size);
    set.sssBlurTemp = makeTargetTexture(*rhi, QRhiTexture::RGBA16F, size);
    set.sssBlurred = makeTargetTexture(*rhi, QRhiTexture::RGBA16F, size);
    if (!set.sssIrradiance || !set.sssDepth || !set.sssBlurTemp || !set.sssBlurred)
        return reportTargetsFailure(__LINE__);
    set.sssDepthStencil = makeRenderBuffer(*rhi, QRhiRenderBuffer::DepthStencil, size, 1);
    if (!set.sssDepthStencil)
        return reportTargetsFailure(__LINE__);
    QRhiTextureRenderTargetDescription sssDescription;
    // The order fixes the shader outputs: irradiance is colour 0 and depth is colour 1. Swapping
    // them here means swapping them in the shader.
    sssDescription.setColorAttachments(
        {QRhiColorAttachment(set.sssIrradiance.get()), QRhiColorAttachment(set.sssDepth.get())});
    sssDescription.setDepthStencilBuffer(set.sssDepthStencil.get());
    set.sssTarget = makeRenderTarget(*rhi, sssDescription, set.sssPass);
    if (!set.sssTarget)
        return reportTargetsFailure(__LINE__);
    // Target 0 draws into the temporary texture and target 1 into the blurred one, both through
    // the same pass.
    const std::array<QRhiTexture*, 2> blurColors{set.sssBlurTemp.get(), set.sssBlurred.get()};
    for (size_t k = 0; k < blurColors.size(); ++k) {
        set.sssBlurTargets[k] = makeRenderTarget(*rhi, colorOnly(blurColors[k]), set.sssBlurPass);
        if (!set.sssBlurTargets[k])
            return reportTargetsFailure(__LINE__);
    }
    // The sets that sample the re-made textures are made again with the pipelines.
    for (auto& blur : set.sssBlurBindings)
        blur.reset();
    set.surfaceBindings.reset();
    for (const auto& record : set.surfaceRecords)
        record->mainBindings.reset();
    set.size = size;

    const QList<int> counts = rhi->supportedSampleCounts();
    // The multisampled colour and depth are render buffers; the colour resolves into a texture.
    const bool multisample = rhi->isFeatureSupported(QRhi::MultisampleTexture) &&
                             rhi->isFeatureSupported(QRhi::MultisampleRenderBuffer);
    // The result is either 4 or 1: any sceneSampleCount above 1 asks for four samples, so 2 and 8
    // both give 4, and without support for that the scene falls back to one.
    const int samples = multisample && sceneSampleCount > 1 && counts.contains(4) ? 4 : 1;
    set.sampleCount = samples;

    set.sceneKeepTarget.reset();
    set.sceneTarget.reset();
    for (auto& accum : set.accumTargets)
        accum.reset();
    set.sceneColorMs.reset();
    if (samples > 1) {
        // The last argument gives the render buffer the same format as the texture it resolves
        // into; a resolve needs the two to match.
        set.sceneColorMs.reset(
            rhi->newRenderBuffer(QRhiRenderBuffer::Color, size, samples, {}, QRhiTexture::RGBA16F));
        if (!createRhiObject(*set.sceneColorMs))
            set.sceneColorMs.reset();
        if (!set.sceneColorMs)
            return reportTargetsFailure(__LINE__);
    }
    set.sceneColor = makeTargetTexture(*rhi, QRhiTexture::RGBA16F, size);
    for (auto& accum : set.accum)
        accum = makeTargetTexture(*rhi, QRhiTexture::RGBA16F, size);
    if (!set.sceneColor || !set.accum[0] || !set.accum[1])
        return reportTargetsFailure(__LINE__);
    // The depth-stencil must have as many samples as the colour it is attached with, hence the
    // shared count.
    set.sceneDepthStencil = makeRenderBuffer(*rhi, QRhiRenderBuffer::DepthStencil, size, samples);
    if (!set.sceneDepthStencil)
        return reportTargetsFailure(__LINE__);
    // With one sample the scene draws straight into the colour the later passes read.
    QRhiColorAttachment sceneColor(set.sceneColor.get());
    if (samples > 1) {
        sceneColor = QRhiColorAttachment(set.sceneColorMs.get());
        sceneColor.setResolveTexture(set.sceneColor.get());
    }
    const QRhiTextureRenderTargetDescription sceneDescription(sceneColor,
                                                              set.sceneDepthStencil.get());
    set.sceneTarget = makeRenderTarget(*rhi, sceneDescription, set.scenePass);
    if (!set.sceneTarget)
        return reportTargetsFailure(__LINE__);
    // Qt 6.4's Vulkan back end would load the kept depth-stencil from an undefined layout: refine
    // samples are drawn whole there.
    if (rhi->backend() == QRhi::OpenGLES2) {
        // Draws into the same colour and depth-stencil as sceneTarget but keeps their contents.
        // Unlike the kept targets of the light maps, it has a pass descriptor of its own.
        set.sceneKeepTarget.reset(rhi->newTextureRenderTarget(
            sceneDescription, QRhiTextureRenderTarget::PreserveColorContents |
                                  QRhiTextureRenderTarget::PreserveDepthStencilContents));
        if (!set.sceneKeepPass)
            set.sceneKeepPass.reset(set.sceneKeepTarget->newCompatibleRenderPassDescriptor());
        set.sceneKeepTarget->setRenderPassDescriptor(set.sceneKeepPass.get());
        if (!createRhiObject(*set.sceneKeepTarget))
            return reportTargetsFailure(__LINE__);
    }
    // The last of these marks the screen targets as whole, so any new screen-sized object has to
    // be made above this loop.
    for (size_t k = 0; k < set.accumTargets.size(); ++k) {
        set.accumTargets[k] = makeRenderTarget(*rhi, colorOnly(set.accum[k].get()), set.accumPass);
        if (!set.accumTargets[k])
            return reportTargetsFailure(__LINE__);
    }
    for (auto& accum : set.accumBindings)
        accum.reset();
    for (auto& tonemap : set.tonemapBindings)
        tonemap.reset();
    // The new accumulation textures hold no samples, so counting starts again. The early return
    // above leaves the count alone when the size has not changed.
    sampleIndex_ = 0;
    return true;
}

void LookdevRenderer::releaseResources() {
    // A new, empty set takes the old one's place, so resources_ is not null afterwards and
    // createTargets can fill it again.
    resources_ = std::make_unique<Resources>();
    // These values describe what the GPU held. They go back to their starting state with it, or
    // the next prepare would take lost data for uploaded and skip it.
    uploadedVersion_ = -1;
    uploadedSerial_ = 0;
    environmentDirty_ = true;
    shadowsDirty_ = true;
    surfacesDirty_ = true;
    volumeDirty_ = true;
    clumpIdsKey_ = 0;
    sampleIndex_ = 0;
    lastFrameNs_ = -1;
    reducedFrame_ = false;
    // A frame or light map drawn in part cannot go on in new targets, so the record of open slices
    // is dropped as well.
    sliceOpen_ = false;
    lastFrameSliced_ = false;
}

} // namespace velloran::app
