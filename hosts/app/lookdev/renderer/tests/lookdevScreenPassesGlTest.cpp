/*
 * Draws single screen programs through QRhi and compares the pixel they leave with values worked
 * out on the CPU. The fixture's draw() builds its resources afresh for each call, fills the input
 * textures with one value each, runs one pass and returns a pixel near the middle. Each test picks
 * inputs whose result is easy to compute by hand, then checks that colour with expectBytes or with
 * looser bounds. The suite is parameterised, so its tests repeat for the back ends in
 * testBackends.
 */
#include "app/lookdev/renderer/lookdevBlocks.h"
#include "app/lookdev/renderer/lookdevPipelines.h"
#include "app/render/OffscreenTarget.h"
#include "app/render/tests/renderFixtures.h"

#include <QColor>
#include <QtGui/private/qrhi_p.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace velloran::app {
namespace {

using Vec4 = lookdev::Vec4;

float srgbEncoded(float x) {
    return x < 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
}

// Probes of the screen programs: fullscreen.vert and one fragment program drawn over a small
// RGBA8 target, its inputs uniform RGBA32F textures.
class LookdevScreenPassesGl : public BackEndTest {
protected:
    struct Input {
        // Must equal the binding the fragment program declares for this texture.
        int binding;
        Vec4 value;
    };

    // Inputs keep their order in textures, so index i names the same entry in the upload loop. A
    // null sss leaves binding 2 out of the layout, which suits programs that declare no such
    // block.
    QColor draw(const char* fragment, const std::vector<Input>& inputs, const Vec4& blit,
                const lookdev::Sss* sss = nullptr) {
        QRhi* device = rhi();
        OffscreenTarget window(QSize(8, 8), device, 1);
        std::vector<std::unique_ptr<QRhiTexture>> textures;
        std::unique_ptr<QRhiSampler> sampler(
            device->newSampler(QRhiSampler::Nearest, QRhiSampler::Nearest, QRhiSampler::None,
                               QRhiSampler::ClampToEdge, QRhiSampler::ClampToEdge));
        sampler->create();
        std::unique_ptr<QRhiBuffer> blitBuffer(
            device->newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::UniformBuffer, 16));
        blitBuffer->create();
        std::unique_ptr<QRhiBuffer> sssBuffer(
            device->newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::UniformBuffer, 544));
        sssBuffer->create();

        std::vector<QRhiShaderResourceBinding> list{QRhiShaderResourceBinding::uniformBuffer(
            3, QRhiShaderResourceBinding::VertexStage | QRhiShaderResourceBinding::FragmentStage,
            blitBuffer.get())};
        if (sss)
            list.push_back(QRhiShaderResourceBinding::uniformBuffer(
                2, QRhiShaderResourceBinding::FragmentStage, sssBuffer.get()));
        for (const Input& input : inputs) {
            textures.emplace_back(device->newTexture(QRhiTexture::RGBA32F, QSize(8, 8)));
            textures.back()->create();
            list.push_back(QRhiShaderResourceBinding::sampledTexture(
                input.binding, QRhiShaderResourceBinding::FragmentStage, textures.back().get(),
                sampler.get()));
        }
        std::unique_ptr<QRhiShaderResourceBindings> bindings(device->newShaderResourceBindings());
        bindings->setBindings(list.begin(), list.end());
        bindings->create();

        // Declared after the bindings, buffers and textures it refers to, so it is destroyed
        // before them.
        std::unique_ptr<QRhiGraphicsPipeline> pipeline(device->newGraphicsPipeline());
        pipeline->setShaderStages(
            {{QRhiShaderStage::Vertex, loadLookdevShader(QStringLiteral("fullscreen.vert"))},
             {QRhiShaderStage::Fragment, loadLookdevShader(QString::fromLatin1(fragment))}});
        pipeline->setShaderResourceBindings(bindings.get());
        pipeline->setRenderPassDescriptor(window.renderPass());
        EXPECT_TRUE(pipeline->create());

        const OffscreenResult result = window.render(
            [&](QRhi*, QRhiCommandBuffer* commands, QRhiRenderTarget* target) {
                QRhiResourceUpdateBatch* batch = device->nextResourceUpdateBatch();
                batch->updateDynamicBuffer(blitBuffer.get(), 0, 16, blit.data());
                if (sss)
                    batch->updateDynamicBuffer(sssBuffer.get(), 0, sizeof(lookdev::Sss), sss);
                for (size_t i = 0; i < inputs.size(); ++i) {
                    // One texel for each pixel of the 8 by 8 texture. The upload description
                    // copies the data, so the vector may end with each turn of the loop.
                    std::vector<Vec4> texels(64, inputs[i].value);
                    batch->uploadTexture(
                        textures[i].get(),
                        QRhiTextureUploadDescription(
                            {0, 0,
                             QRhiTextureSubresourceUploadDescription(
                                 texels.data(), quint32(texels.size() * sizeof(Vec4)))}));
                }
                commands->beginPass(target, Qt::black, {1.0f, 0}, batch);
                commands->setGraphicsPipeline(pipeline.get());
                commands->setViewport({0, 0, 8, 8});
                commands->setShaderResources();
                // No vertex buffer or input layout is set, so the vertex program has to make the
                // three corners itself.
                commands->draw(3);
                commands->endPass();
            },
            true);
        EXPECT_FALSE(result.image.isNull());
        // On a failed readback the expectation above has already recorded the failure; the invalid
        // colour only lets the caller go on.
        return result.image.isNull() ? QColor() : result.image.pixelColor(4, 4);
    }
};

// Compares in byte units. The 1.5 margin covers rounding to 8 bits and small differences in shader
// arithmetic: 0.5 gives 127.5, so both 127 and 128 pass.
void expectBytes(const QColor& c, std::array<float, 4> expected) {
    EXPECT_NEAR(c.red(), expected[0] * 255.0f, 1.5f);
    EXPECT_NEAR(c.green(), expected[1] * 255.0f, 1.5f);
    EXPECT_NEAR(c.blue(), expected[2] * 255.0f, 1.5f);
    EXPECT_NEAR(c.alpha(), expected[3] * 255.0f, 1.5f);
}

TEST_P(LookdevScreenPassesGl, TheTonemapExposesMapsAndEncodes) {
    const float aces = 2.54f / 3.16f; // the ACES fit at 1.0
    const struct {
        const char* what;
        Vec4 input;
        Vec4 blit;
        // A value below zero means that no exact colour is known and only the looser bounds are
        // checked.
        float expected;
    } cases[] = {
        {"code 0 encodes the exposed colour",
         {0.25f, 0.25f, 0.25f, 1},
         {2, 0, 0, 0},
         srgbEncoded(0.5f)},
        {"code 0 clamps", {3, 3, 3, 1}, {1, 0, 0, 0}, 1.0f},
        {"ACES of 1", {1, 1, 1, 1}, {1, 1, 0, 0}, srgbEncoded(aces)},
        {"AgX keeps black dark", {0, 0, 0, 1}, {1, 2, 0, 0}, -1.0f},
    };
    // The first blit component scales the input and the second selects the mapping. In the first
    // case 0.25 times 2 gives 0.5, which is then encoded.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QColor out = draw("tonemap.frag", {{10, c.input}}, c.blit);
        if (c.expected >= 0.0f) {
            expectBytes(out, {c.expected, c.expected, c.expected, 1});
        } else {
            EXPECT_LT(out.red(), 20);
            EXPECT_EQ(out.alpha(), 255);
        }
    }
}

TEST_P(LookdevScreenPassesGl, AccumulationIsTheRunningMean) {
    const std::vector<Input> images{{10, {0.6f, 0.2f, 1.0f, 1}}, {11, {0.2f, 0.6f, 0.0f, 1}}};
    expectBytes(draw("accumulate.frag", images, {1, 0, 0, 0}), {0.6f, 0.2f, 1.0f, 1});
    // A weight of 0.25 mixes a quarter of binding 10 with three quarters of binding 11: red is
    // 0.25 * 0.6 + 0.75 * 0.2 = 0.3. The weight of 1 above ignores the previous image altogether.
    expectBytes(draw("accumulate.frag", images, {0.25f, 0, 0, 0}), {0.3f, 0.5f, 0.25f, 1});
}

TEST_P(LookdevScreenPassesGl, TheBlurCopiesAPixelWithoutScatterWidth) {
    lookdev::Sss sss{};
    sss.sssParams = {1, 0, 1, -1};
    sss.sssParams2 = {3, 0, 0, 0};
    // Each entry holds an offset, then a weight per colour channel. The weights add up to 0.25 +
    // 0.5 + 0.25 = 1 in each channel.
    sss.sssKernel[0] = {-2, 0.25f, 0.25f, 0.25f};
    sss.sssKernel[1] = {0, 0.5f, 0.5f, 0.5f};
    sss.sssKernel[2] = {2, 0.25f, 0.25f, 0.25f};
    // The width travels in alpha, so zero here asks for a plain copy, and alpha itself must come
    // through unchanged.
    const Vec4 irradiance{0.2f, 0.4f, 0.6f, 0.0f};
    expectBytes(draw("sss_blur.frag", {{10, irradiance}, {11, {1, 1, 1, 1}}}, {1, 0, 0, 0}, &sss),
                {0.2f, 0.4f, 0.6f, 0.0f});
    // With a scatter width over an even image the weights, summing to one, keep the value.
    const Vec4 wide{0.2f, 0.4f, 0.6f, 0.5f};
    expectBytes(draw("sss_blur.frag", {{10, wide}, {11, {1, 1, 1, 1}}}, {1, 0, 0, 0}, &sss),
                {0.2f, 0.4f, 0.6f, 0.5f});
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LookdevScreenPassesGl, ::testing::ValuesIn(testBackends),
                         backEndName);

} // namespace
} // namespace velloran::app
