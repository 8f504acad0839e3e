/*
 * Draws a small grid with the renderer's surface program and compares one pixel with values worked
 * out beforehand. Each test fills a lookdev::Frame, hands it to shade and gets four channels from
 * 0 to 1 back. shade lets the renderer prepare its buffers, targets and pipelines, then records
 * two passes itself: the surface into the scene target, and the tonemap from there into a 16 by 16
 * window. The channels come back sRGB-encoded, so expected values must be encoded too. The
 * renderer is kept between the shade calls of one test.
 */
#include "LookdevRendererTestAccess.h"
#include "app/lookdev/Surface.h"
#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/lookdev/renderer/LookdevResources.h"
#include "app/lookdev/renderer/lookdevBlocks.h"
#include "app/lookdev/tests/surfaceMeshFixtures.h"
#include "app/render/OffscreenTarget.h"
#include "app/render/tests/renderFixtures.h"
#include "images/sampleEncodings.h"
#include "testing/TestFolder.h"

#include <QColor>
#include <QImage>
#include <QMatrix4x4>
#include <QVector3D>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

namespace velloran::app {
namespace {

// The grid's corners at u and v of its x and y.
std::shared_ptr<const ScalpMesh> mappedGrid() {
    // Works on a copy, so that setting UVs leaves the mesh that flatGrid returned as it was.
    auto grid = std::make_shared<ScalpMesh>(*surfacetest::flatGrid(2, 1.0f));
    std::vector<ScalpMesh::Uv> uvs;
    // One UV goes in per triangle corner, not per point, in the order of the triangles. The 8
    // triangles of this grid give 24 entries, and a point shared by three triangles is written
    // three times.
    for (const ScalpMesh::Triangle& triangle : grid->triangles())
        for (const int32_t corner : triangle) {
            const Vec3f& p = grid->points()[size_t(corner)];
            uvs.push_back({p.x, p.y});
        }
    grid->setCornerUvs(std::move(uvs));
    return grid;
}

// The surface program drawn by its own pipeline and bindings over a unit grid facing +z, its u
// and v along x and y, of the material, seen straight on from `side` (+1 or -1) by an
// orthographic camera that shows it over the middle two thirds; the middle pixel of sceneColor
// as the tonemap pass shows it.
class LookdevSurfaceShadingGl : public BackEndTest {
protected:
    // Makes a new surface for each call, which takes the place of the last one in the renderer.
    // Returns four zeros when no image came back; the zero alpha keeps a failed frame from passing
    // for opaque black.
    std::array<float, 4> shade(const lookdev::Frame& frame, float side,
                               const SurfaceMaterial& material = {}) {
        auto surface = std::make_shared<Surface>();
        surface->name = "grid";
        surface->mesh = mappedGrid();
        surface->material = material;
        renderer.setSurfaces({surface});
        LookdevResources& set = LookdevRendererTestAccess(renderer).resources();

        OffscreenTarget window(QSize(16, 16), rhi(), 1);
        bool made = false;
        const OffscreenResult result = window.render(
            [&](QRhi* device, QRhiCommandBuffer* commands, QRhiRenderTarget* target) {
                // prepare has to run before the record is looked up, since it turns the surfaces
                // into records.
                renderer.prepare(device, commands, target);
                made = renderer.createPipelines(device, target);
                if (!made || set.surfaceRecords.empty())
                    return;
                QMatrix4x4 camera;
                camera.lookAt(QVector3D(0.5f, 0.5f, 5.0f * side), QVector3D(0.5f, 0.5f, 0.0f),
                              QVector3D(0, 1, 0));
                QMatrix4x4 projection;
                projection.ortho(-0.75f, 0.75f, -0.75f, 0.75f, 0.1f, 20.0f);
                // The camera and projection follow OpenGL's clip space. The correction goes
                // leftmost, so that it converts the finished result to the Y direction and depth
                // range of the back end under test.
                const QMatrix4x4 viewProj = device->clipSpaceCorrMatrix() * projection * camera;
                lookdev::ViewBlock view{};
                std::memcpy(view.viewProj.data(), viewProj.constData(), 64);
                std::memcpy(view.invViewProj.data(), viewProj.inverted().constData(), 64);
                // Points from the grid to the eye, so its sign has to follow the camera's side.
                view.view = {0, 0, side, 1};
                // The tonemap shows sceneColor unexposed and unmapped, sRGB-encoded.
                const lookdev::Blit blit{{1, 0, 0, set.flipY ? 1.0f : 0.0f}};
                QRhiResourceUpdateBatch* batch = device->nextResourceUpdateBatch();
                // The batch is handed to beginPass, which applies it before the draw, so these
                // blocks are the ones the shaders read.
                batch->updateDynamicBuffer(set.frameBuffer.get(), 0, sizeof(frame), &frame);
                batch->updateDynamicBuffer(set.viewBuffers[0].get(), 0, sizeof(view), &view);
                batch->updateDynamicBuffer(set.blitBuffer.get(), 0, sizeof(blit), &blit);
                const SurfaceRecord& record = *set.surfaceRecords[0];
                commands->beginPass(set.sceneTarget.get(), Qt::black, {1.0f, 0}, batch);
                commands->setGraphicsPipeline(set.surfacePipeline.get());
                // The scene pass takes its size from the renderer's own target, the tonemap pass
                // below from the window.
                commands->setViewport({0, 0, float(set.size.width()), float(set.size.height())});
                commands->setScissor({0, 0, set.size.width(), set.size.height()});
                commands->setShaderResources(record.mainBindings.get());
                const QRhiCommandBuffer::VertexInput vertices(record.vertexBuffer.get(), 0);
                commands->setVertexInput(0, 1, &vertices, record.indexBuffer.get(), 0,
                                         QRhiCommandBuffer::IndexUInt32);
                commands->drawIndexed(quint32(record.indexCount));
                commands->endPass();
                // The scene pass has to end before this one can sample what it wrote.
                commands->beginPass(target, Qt::black, {1.0f, 0});
                commands->setGraphicsPipeline(set.tonemapPipeline.get());
                commands->setViewport({0, 0, 16, 16});
                commands->setShaderResources(set.tonemapBindings[0].get());
                // No vertex buffer is bound: the vertex shader places the three corners by itself.
                commands->draw(3);
                commands->endPass();
            },
            true);
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in
        // a function that returns one.
        EXPECT_TRUE(made);
        image = result.image;
        if (image.isNull())
            return {};
        // With 1.5 units over 16 pixels, the centre of pixel 8 lies about 0.047 units from the
        // grid's middle, clear of the line where its cells meet.
        const QColor centre = image.pixelColor(8, 8);
        return {float(centre.redF()), float(centre.greenF()), float(centre.blueF()),
                float(centre.alphaF())};
    }

    static void expectNear(const std::array<float, 4>& actual,
                           const std::array<float, 4>& expected) {
        // 0.01 is about two and a half steps of an 8-bit channel, which leaves room for rounding.
        for (size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(actual[c], expected[c], 0.01f) << "channel " << c;
    }

    LookdevRenderer renderer;
    QImage image; // the last shade's frame, for a person to look at
};

// The view shows a normal n as n * 0.5 + 0.5. Facing +z, (0, 0, 1) becomes (0.5, 0.5, 1); turned
// to a viewer behind the grid, (0, 0, -1) becomes (0.5, 0.5, 0).
TEST_P(LookdevSurfaceShadingGl, DebugViewSixShowsTheNormalTurnedToTheViewer) {
    lookdev::Frame frame{};
    frame.debug = {6, 0, 0, 0};
    const float half = 0.7354f; // 0.5 sRGB-encoded
    expectNear(shade(frame, 1.0f), {half, half, 1.0f, 1.0f});
    saveScreenshot(image, QStringLiteral("surface_debug6_") + backend());
    // Seen from behind, the vertex normal is flipped to the visible side.
    expectNear(shade(frame, -1.0f), {half, half, 0.0f, 1.0f});
}

TEST_P(LookdevSurfaceShadingGl, ViewZeroIsTheShadedResultOfTheLights) {
    lookdev::Frame frame{};
    // A zeroed frame has no light, so the surface is black yet still opaque.
    const std::array<float, 4> dark = shade(frame, 1.0f);
    expectNear(dark, {0.0f, 0.0f, 0.0f, 1.0f});
    // The direction points towards the light: +z is also the grid's normal, so the light falls on
    // it head-on.
    frame.lightDir[0] = {0, 0, 1, 0};
    frame.lightColor[0] = {1, 1, 1, 1};
    const std::array<float, 4> lit = shade(frame, 1.0f);
    saveScreenshot(image, QStringLiteral("surface_lit_") + backend());
    for (size_t c = 0; c < 3; ++c)
        EXPECT_GT(lit[c], 0.05f) << "channel " << c;
    EXPECT_NEAR(lit[3], 1.0f, 0.01f);
    // View 1 leaves just the diffuse part, which cannot exceed the whole. Comparing encoded values
    // is sound because the sRGB curve keeps their order.
    frame.debug = {1, 0, 0, 0};
    const std::array<float, 4> diffuse = shade(frame, 1.0f);
    for (size_t c = 0; c < 3; ++c)
        EXPECT_LE(diffuse[c], lit[c] + 1e-3f) << "the diffuse part of channel " << c;
}

// An albedo map holds sRGB texels (the baked cards' colour map does): a texel shades as the base
// colour of its decoded value, lit or not.
TEST_P(LookdevSurfaceShadingGl, AnAlbedoMapShadesAsTheBaseColourOfItsDecodedTexels) {
    const QColor brown(108, 87, 71);
    QImage texels(4, 4, QImage::Format_RGBA8888);
    texels.fill(brown);
    const std::string path = (test::testFolder() / "albedo.png").string();
    ASSERT_TRUE(texels.save(QString::fromStdString(path)));
    // A white base colour leaves the texel unchanged where the two are multiplied.
    SurfaceMaterial mapped;
    mapped.baseColor = {1.0f, 1.0f, 1.0f};
    mapped.albedoMap = path;
    SurfaceMaterial plain;
    // The material's base colour is linear, so the same brown is decoded here: red 108 is 0.424
    // encoded and about 0.15 linear.
    plain.baseColor = {srgbToLinear(float(brown.redF())), srgbToLinear(float(brown.greenF())),
                       srgbToLinear(float(brown.blueF()))};

    lookdev::Frame frame{};
    frame.debug = {10, 0, 0, 0};
    const std::array<float, 4> albedo = shade(frame, 1.0f, mapped);
    saveScreenshot(image, QStringLiteral("surface_albedo_map_") + backend());
    // Decoding in the shader and encoding in the tonemap cancel out, so the file's own 0.424 comes
    // back. Without the decoding, red would show as about 0.68.
    expectNear(albedo, {float(brown.redF()), float(brown.greenF()), float(brown.blueF()), 1.0f});
    expectNear(albedo, shade(frame, 1.0f, plain));

    // Back to the shaded view, to compare both materials under a light as well.
    frame.debug = {0, 0, 0, 0};
    frame.lightDir[0] = {0, 0, 1, 0};
    frame.lightColor[0] = {1, 1, 1, 1};
    expectNear(shade(frame, 1.0f, mapped), shade(frame, 1.0f, plain));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LookdevSurfaceShadingGl, ::testing::ValuesIn(testBackends),
                         backEndName);

} // namespace
} // namespace velloran::app
