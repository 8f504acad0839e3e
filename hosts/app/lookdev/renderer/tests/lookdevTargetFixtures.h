/*
 * Helpers for tests of the renderer's GPU objects: one runs prepare and createTargets inside an
 * offscreen frame, the others compare the finished objects with what they should be. The small
 * checks handle one texture, depth buffer or uniform buffer each, and expectCompleteSet applies
 * them to a whole LookdevResources. It looks at objects of fixed size first, then at those that
 * follow the screen size and sample count. Each small check adds its object's name to the failure
 * text.
 */
#pragma once

#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/lookdev/renderer/LookdevResources.h"
#include "app/lookdev/renderer/lookdevTargets.h"
#include "app/render/OffscreenTarget.h"

#include <QtGui/private/qrhi_p.h>

#include <gtest/gtest.h>

namespace velloran::app {

// What prepare and createTargets answered for a window of `size`, inside one offscreen frame.
struct TargetCall {
    // Both stay false if the frame's callback does not run, so a failed frame reads as a refusal.
    bool prepared = false;
    bool created = false;
};

// With prepareOnly, createTargets is not called and created stays false. The window lives just for
// this call, while the renderer and its objects belong to the caller.
inline TargetCall prepareWindow(LookdevRenderer& renderer, QRhi* rhi, QSize size,
                                bool prepareOnly = false) {
    OffscreenTarget window(size, rhi, 1);
    TargetCall call;
    EXPECT_NE(window.renderTarget(), nullptr);
    window.render(
        [&](QRhi* device, QRhiCommandBuffer* commands, QRhiRenderTarget* target) {
            // createTargets runs whatever prepare answered, so a test can look at the two results
            // separately.
            call.prepared = renderer.prepare(device, commands, target);
            if (!prepareOnly)
                call.created = renderer.createTargets(device, target);
        },
        false);
    return call;
}

inline void expectTexture(const QRhiTexture* texture, QRhiTexture::Format format, QSize size,
                          int samples, const char* what) {
    SCOPED_TRACE(what);
    // A fatal assertion leaves this helper alone, so the caller goes on to its next object. It
    // also keeps the lines below from reading through a null pointer.
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->format(), format);
    EXPECT_EQ(texture->pixelSize(), size);
    EXPECT_EQ(texture->sampleCount(), samples);
}

inline void expectDepthStencil(const QRhiRenderBuffer* buffer, QSize size, int samples,
                               const char* what) {
    SCOPED_TRACE(what);
    ASSERT_NE(buffer, nullptr);
    // The type is checked as well, because a render buffer can also hold colour.
    EXPECT_EQ(buffer->type(), QRhiRenderBuffer::DepthStencil);
    EXPECT_EQ(buffer->pixelSize(), size);
    EXPECT_EQ(buffer->sampleCount(), samples);
}

inline void expectUniformBuffer(const QRhiBuffer* buffer, quint32 size, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_NE(buffer, nullptr);
    // Dynamic buffers can be updated in each frame through updateDynamicBuffer, which suits blocks
    // that change often.
    EXPECT_EQ(buffer->type(), QRhiBuffer::Dynamic);
    EXPECT_EQ(buffer->usage(), QRhiBuffer::UsageFlags(QRhiBuffer::UniformBuffer));
    EXPECT_EQ(buffer->size(), size);
}

// Every object of a whole set for screen targets of `screen` at `samples` samples.
inline void expectCompleteSet(const LookdevResources& set, QSize screen, int samples) {
    using T = QRhiTexture;
    for (const QRhiSampler* sampler :
         {set.sLinear.get(), set.sNearest.get(), set.sMipRepeat.get(), set.sMipClamp.get()})
        EXPECT_NE(sampler, nullptr);
    ASSERT_NE(set.sNearest, nullptr);
    EXPECT_EQ(set.sNearest->addressW(), QRhiSampler::Repeat);
    ASSERT_NE(set.sMipClamp, nullptr);
    EXPECT_EQ(set.sMipClamp->addressV(), QRhiSampler::ClampToEdge);
    EXPECT_EQ(set.sMipClamp->mipmapMode(), QRhiSampler::Linear);
    expectTexture(set.envPrefiltered.get(), T::RGBA32F, QSize(128, 64), 1, "envPrefiltered");
    EXPECT_TRUE(set.envPrefiltered->flags().testFlag(T::MipMapped));
    expectTexture(set.environmentMap.get(), T::RGBA32F, QSize(128, 64), 1, "environmentMap");
    expectTexture(set.hairVolumeFallback.get(), T::R32F, QSize(1, 1), 1, "hairVolumeFallback");
    EXPECT_TRUE(set.hairVolumeFallback->flags().testFlag(T::ThreeDimensional));
    // The sizes are exact byte counts of the uniform blocks, so a block that grows or shrinks
    // needs its number changed here too. A blit block, for instance, is four floats, or 16 bytes.
    expectUniformBuffer(set.frameBuffer.get(), 1504, "frameBuffer");
    for (const auto& view : set.viewBuffers)
        expectUniformBuffer(view.get(), 192, "viewBuffers");
    expectUniformBuffer(set.accumBlitBuffer.get(), 16, "accumBlitBuffer");
    expectUniformBuffer(set.blitBuffer.get(), 16, "blitBuffer");
    for (const auto& sss : set.sssBuffers)
        expectUniformBuffer(sss.get(), 544, "sssBuffers");
    expectUniformBuffer(set.sssBlitBuffer.get(), 16, "sssBlitBuffer");

    for (size_t i = 0; i < set.domTargets.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "deep opacity map " << i);
        const DeepOpacityTarget& map = set.domTargets[i];
        // The maps are square and differ by index: map i takes its side from
        // deepOpacityMapSizes[i], whatever the screen size.
        const QSize size(deepOpacityMapSizes[i], deepOpacityMapSizes[i]);
        EXPECT_EQ(map.size, size.width());
        expectTexture(map.depth.get(), T::R32F, size, 1, "depth");
        expectTexture(map.layers.get(), T::RGBA16F, size, 1, "layers");
        expectDepthStencil(map.depthStencil.get(), size, 1, "depthStencil");
        ASSERT_NE(map.depthTarget, nullptr);
        ASSERT_NE(map.layersTarget, nullptr);
        EXPECT_EQ(map.depthTarget->pixelSize(), size);
        // A QRhi target needs its pass descriptor set before it is created, and pipelines are
        // built against a compatible one. The set therefore has to hold the very descriptor that
        // its target uses.
        EXPECT_EQ(map.depthTarget->renderPassDescriptor(), map.depthPass.get());
        EXPECT_EQ(map.layersTarget->renderPassDescriptor(), map.layersPass.get());
        EXPECT_NE(map.depthPass, nullptr);
        EXPECT_NE(map.layersPass, nullptr);
    }
    const QSize shadowSize(2048, 2048);
    expectDepthStencil(set.shadowDepthStencil.get(), shadowSize, 1, "shadowDepthStencil");
    for (const ShadowTarget& shadow : set.shadowTargets) {
        expectTexture(shadow.map.get(), T::R32F, shadowSize, 1, "shadow map");
        ASSERT_NE(shadow.target, nullptr);
        // The shadow maps share one depth buffer, so they have to be drawn one after another, and
        // a map's depth is lost when the next pass clears it.
        EXPECT_EQ(shadow.target->description().depthStencilBuffer(), set.shadowDepthStencil.get());
        EXPECT_EQ(shadow.target->renderPassDescriptor(), shadow.pass.get());
    }

    EXPECT_EQ(set.size, screen);
    EXPECT_EQ(set.sampleCount, samples);
    // The subsurface targets keep one sample even when the scene is multisampled.
    expectTexture(set.sssIrradiance.get(), T::RGBA16F, screen, 1, "sssIrradiance");
    expectTexture(set.sssDepth.get(), T::R32F, screen, 1, "sssDepth");
    expectTexture(set.sssBlurTemp.get(), T::RGBA16F, screen, 1, "sssBlurTemp");
    expectTexture(set.sssBlurred.get(), T::RGBA16F, screen, 1, "sssBlurred");
    expectDepthStencil(set.sssDepthStencil.get(), screen, 1, "sssDepthStencil");
    ASSERT_NE(set.sssTarget, nullptr);
    // description() returns a copy, so it is kept here: the begin and end pointers below must come
    // from the same one.
    const QRhiTextureRenderTargetDescription sss = set.sssTarget->description();
    // Two colour attachments, so a single pass fills both.
    EXPECT_EQ(sss.cendColorAttachments() - sss.cbeginColorAttachments(), 2);
    EXPECT_EQ(set.sssTarget->renderPassDescriptor(), set.sssPass.get());
    // The blur targets share one pass descriptor, so a pipeline built for it fits each of them.
    for (const auto& blur : set.sssBlurTargets) {
        ASSERT_NE(blur, nullptr);
        EXPECT_EQ(blur->renderPassDescriptor(), set.sssBlurPass.get());
    }
    // The second blur target writes the final texture, so the blur has to run in the order of the
    // array.
    EXPECT_EQ(set.sssBlurTargets[1]->description().colorAttachmentAt(0)->texture(),
              set.sssBlurred.get());
    expectTexture(set.sceneColor.get(), T::RGBA16F, screen, 1, "sceneColor");
    for (const auto& accum : set.accum)
        expectTexture(accum.get(), T::RGBA16F, screen, 1, "accum");
    // The attachments of one target must agree on their sample count, so the depth buffer follows
    // `samples` while sceneColor stays at 1.
    expectDepthStencil(set.sceneDepthStencil.get(), screen, samples, "sceneDepthStencil");
    ASSERT_NE(set.sceneTarget, nullptr);
    EXPECT_EQ(set.sceneTarget->renderPassDescriptor(), set.scenePass.get());
    // The copy has to outlive `scene`, which points into it; a temporary would be gone by the next
    // line.
    const QRhiTextureRenderTargetDescription sceneDescription = set.sceneTarget->description();
    const QRhiColorAttachment* scene = sceneDescription.colorAttachmentAt(0);
    // With 4 samples, say, the scene is drawn into a 4-sample render buffer and resolved into
    // sceneColor. Later passes read sceneColor in either case.
    if (samples > 1) {
        ASSERT_NE(set.sceneColorMs, nullptr);
        EXPECT_EQ(set.sceneColorMs->type(), QRhiRenderBuffer::Color);
        EXPECT_EQ(set.sceneColorMs->backingFormat(), T::RGBA16F);
        EXPECT_EQ(set.sceneColorMs->pixelSize(), screen);
        EXPECT_EQ(set.sceneColorMs->sampleCount(), samples);
        EXPECT_EQ(scene->renderBuffer(), set.sceneColorMs.get());
        EXPECT_EQ(scene->resolveTexture(), set.sceneColor.get());
    } else {
        // With one sample the scene is drawn straight into sceneColor, so there must be no
        // multisampled buffer and nothing to resolve.
        EXPECT_EQ(set.sceneColorMs, nullptr);
        EXPECT_EQ(scene->texture(), set.sceneColor.get());
        EXPECT_EQ(scene->renderBuffer(), nullptr);
        EXPECT_EQ(scene->resolveTexture(), nullptr);
    }
    // The accumulation targets share one pass descriptor as well.
    for (const auto& accum : set.accumTargets) {
        ASSERT_NE(accum, nullptr);
        EXPECT_EQ(accum->renderPassDescriptor(), set.accumPass.get());
    }
}

} // namespace velloran::app
