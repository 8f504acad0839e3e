// Whole frames: the uniform blocks, what is uploaded and drawn, and the GPU preview hook-up.
#include "app/render/OffscreenTarget.h"
#include "app/render/tests/renderFixtures.h"
#include "app/viewport/GroomRenderer.h"
#include "display/StrandLines.h"
#include "display/focalPixels.h"
#include "graph/StrandChanges.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "viewportFixtures.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLShaderProgram>
#include <QtGui/private/qrhi_p.h>
#include <QtGui/private/qrhinull_p.h>

#include <gtest/gtest.h>

#include <cmath>

namespace velloran::app {
namespace {

// The camera of these frames: the scalp's centre from the front and above.
OrbitCamera frontCamera() {
    OrbitCamera camera;
    camera.target = {0, 0.3f, 0};
    camera.distance = 3.0f;
    camera.yaw = 0.0f;
    camera.pitch = 25.0f;
    return camera;
}

std::vector<float> expectedBlock(QRhi* rhi, const OrbitCamera& camera, QSize size,
                                 const std::array<float, 4>& color, const HairLook& look,
                                 float focal, float widthScale, float density, int samples) {
    // The height must not be zero here; the test with a zero-high target works out its own values.
    const float aspect = float(size.width()) / float(size.height());
    // The clip space correction belongs to the back end, so the same camera gives different
    // matrices on different ones.
    const QMatrix4x4 mvp = camera.projection(aspect, rhi->clipSpaceCorrMatrix()) * camera.view();
    // The block is 40 floats long: 0 to 15 the matrix, column by column as QMatrix4x4 stores it,
    // 16 the colour, 20 the highlight, 24 the eye, 28 four constants, 32 the target's size, then
    // focal, width scale, density and sample count at 34 to 37, and two zeros.
    std::vector<float> block(mvp.constData(), mvp.constData() + 16);
    block.insert(block.end(), color.begin(), color.end());
    const float s = look.specular;
    const float r = 1.0f - look.roughness;
    // The last float is the exponent of the highlight, from 4 at roughness 1 up to 124 at
    // roughness 0. The shiny look below, with specular 0.5 and roughness 0.1, gives 0.465, 0.435,
    // 0.4 and 4 + 120 * 0.81 = 101.2.
    block.insert(block.end(), {s * 0.93f, s * 0.87f, s * 0.8f, 4.0f + 120.0f * r * r});
    const Vec3f eye = camera.eye();
    block.insert(block.end(), {eye.x, eye.y, eye.z, 1.0f, 0.4f, 0.8f, 0.6f, 0.25f});
    block.insert(block.end(), {float(std::max(size.width(), 1)), float(std::max(size.height(), 1)),
                               focal, widthScale, density, float(samples), 0.0f, 0.0f});
    return block;
}

void expectBlock(const std::vector<float>& actual, const std::vector<float>& expected) {
    // A different length must stop here, as the loop indexes both vectors. The tolerance is
    // relative above 1 and absolute below: 101.2 may be off by about 0.01, 0.4 by 0.0001.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4f * std::max(1.0f, std::fabs(expected[i])))
            << "float " << i;
}

std::shared_ptr<const DisplayGeometry> overlayLines() {
    auto geometry = std::make_shared<DisplayGeometry>();
    const Vec3f points[2] = {{-0.5f, 0.2f, 0}, {0.5f, 0.2f, 0}};
    geometry->addPolyline(points, 2);
    // With the flag set and no colours the layer is drawn as OverlayLines.
    geometry->overlay = true;
    return geometry;
}

// Each TEST_P of this suite runs once for every back end listed at the end of the file, with rhi()
// giving its device.
class GroomRendererFrameGl : public BackEndTest {};

TEST_P(GroomRendererFrameGl, EveryItemGetsTheUniformBlockOfItsFrame) {
    HairLook shiny;
    shiny.specular = 0.5f;
    shiny.roughness = 0.1f;
    const struct {
        const char* what;
        HairLook look;
        bool coverage;
        float widthScale;
        float density;
        int samples;
    } cases[] = {
        {"defaults", HairLook(), true, 1.0f, 1.0f, 1},
        {"a shiny look without coverage, four samples", shiny, false, 2.0f, 0.5f, 4},
    };
    const OrbitCamera camera = frontCamera();
    const QSize size(64, 48);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GroomRenderer renderer;
        // A look-dev frame draws its own hair and surfaces, so the item's uniform block is checked
        // on a plain frame.
        renderer.setLookdev(false);
        renderer.setHairLook(c.look);
        renderer.setWidthCoverage(c.coverage, c.widthScale, c.density);
        DisplayFrame frame = layerFrame(7, overlayLines());
        frame.layers[7].color = {0.2f, 0.4f, 0.6f, 0.8f};
        renderer.setDisplayFrame(frame);
        renderFrame(renderer, rhi(), camera, size, c.samples);
        EXPECT_FALSE(renderer.lookdevDrew());
        // The camera's field of view is in degrees: half of it in radians goes into the tangent,
        // and the reciprocal is the projection's vertical scale, which focalPixels() combines with
        // the height of the target.
        const float focal = focalPixels(1.0f / std::tan(camera.fov * 0.5f * 3.1415927f / 180.0f),
                                        float(size.height()));
        // Switching coverage off shows in the block as a focal of 0 alone; width scale and density
        // are still passed on, as the second case has them at 2 and 0.5.
        expectBlock(readFloats(rhi(), renderer.layerItem(7).uniforms.get()),
                    expectedBlock(rhi(), camera, size, frame.layers[7].color, c.look,
                                  c.coverage ? focal : 0.0f, c.widthScale, c.density, c.samples));
    }
}

TEST_P(GroomRendererFrameGl, AHiddenScalpIsNeitherUploadedNorDrawn) {
    const OrbitCamera camera = frontCamera();
    const QSize size(64, 48);
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        GroomRenderer renderer;
        renderer.setLookdev(false);
        std::vector<BufferUpload> log;
        renderer.setUploadLog(&log);
        renderer.setScalp(gridScalp(4, 1.0f));
        renderer.setShowScalp(shown);
        const QImage image = renderFrame(renderer, rhi(), camera, size);
        ASSERT_FALSE(image.isNull());
        // The log names an item by its address, so uploads of other items in the same frame do not
        // count.
        const bool uploaded = std::any_of(log.begin(), log.end(), [&](const BufferUpload& u) {
            return u.item == &renderer.scalpItem();
        });
        EXPECT_EQ(uploaded, shown);
        int x = 0;
        int y = 0;
        ASSERT_TRUE(projectToPixel(camera, size, {0, 0, 0}, x, y));
        // Both directions are checked: the shown scalp must cover the pixel of its centre, which
        // proves that the pixel is well chosen, and the hidden one must leave the plain background
        // there.
        EXPECT_EQ(image.pixelColor(x, y) == renderer.background, !shown);
    }
}

TEST_P(GroomRendererFrameGl, BuffersPastTheSizeLimitAreRefusedAndTheFrameGoesOn) {
    const OrbitCamera camera = frontCamera();
    const QSize size(64, 48);
    GroomRenderer renderer;
    renderer.setLookdev(false);
    renderer.setScalp(gridScalp(1, 1.0f)); // 48 bytes of points, 24 of indices
    const auto strands = standingStrands({{-0.5f, 0, 0}, 40, 1, 0.025f, 8, 0.5f, 0.01f, 1, 0});
    renderer.setDisplayFrame(layerFrame(1, linesGeometry(strands, nullptr, true, nullptr)));
    // The limit applies to each buffer separately: the scalp's few bytes pass while every buffer
    // of the strands is above 1000.
    renderer.setBufferByteLimit(1000);
    const CapturedMessages messages;
    const QImage image = renderFrame(renderer, rhi(), camera, size);
    ASSERT_FALSE(image.isNull());
    saveScreenshot(image, QStringLiteral("size_limit_%1").arg(backend()));
    const QString refused =
        QStringLiteral("Velloran: a vertex buffer of %1 bytes could not be made");
    // Positions, normals and tangents of 320 points; uv; 560 indices.
    EXPECT_EQ(messages.countOf(refused.arg(3840)), 3) << messages.texts().join('\n').toStdString();
    // Texture coordinates are two floats for a point: 320 * 2 * 4 = 2560 bytes.
    EXPECT_EQ(messages.countOf(refused.arg(2560)), 1);
    // Each of the 40 strands has 8 points and so 7 segments with two indices each: 40 * 14 * 4 =
    // 2240 bytes.
    EXPECT_EQ(messages.countOf(refused.arg(2240)), 1);
    EXPECT_EQ(renderer.layerItem(1).positions, nullptr);
    EXPECT_FALSE(renderer.layerItem(1).linesUploaded);
    EXPECT_NE(renderer.scalpItem().positions, nullptr);
    int x = 0;
    int y = 0;
    // A spot on the scalp: it must be drawn although the strands' buffers were refused in the same
    // frame.
    ASSERT_TRUE(projectToPixel(camera, size, {0, 0, 0.3f}, x, y));
    EXPECT_NE(image.pixelColor(x, y), renderer.background);

    // A run of a partial upload past the limit makes the upload whole, which refuses too.
    renderer.setBufferByteLimit(1u << 20);
    renderer.setDisplayFrame(layerFrame(1, linesGeometry(strands, nullptr, true, nullptr)));
    renderFrame(renderer, rhi(), camera, size);
    ASSERT_TRUE(renderer.layerItem(1).linesUploaded);
    // 12 bytes a point, 8 points a strand, 39 strands: 3744 bytes. Strand 39 is the last one and
    // occupies bytes 3744 to 3840, so its run lies wholly past the limit.
    renderer.setBufferByteLimit(12 * 8 * 39);
    const auto moved = movedStrands(*strands, {39}, {0, 1, 0});
    renderer.setDisplayFrame(
        layerFrame(1, linesGeometry(moved, nullptr, true, nullptr), changedStrands({39})));
    renderFrame(renderer, rhi(), camera, size);
    EXPECT_FALSE(renderer.lastUploadPartial());
    // The whole upload needs 3840 bytes for the positions and is over the limit too, so the layer
    // ends up without a buffer rather than with outdated points.
    EXPECT_EQ(renderer.layerItem(1).positions, nullptr);
}

TEST_P(GroomRendererFrameGl, APreviewWritesOnlyIntoAStrandItemOfItsPointCount) {
    const OrbitCamera camera = frontCamera();
    const QSize size(32, 24);
    const auto strands = standingStrands({{-0.5f, 0, 0}, 10, 1, 0.1f, 4, 0.5f, 0.01f, 1, 0});
    GroomRenderer renderer;
    renderer.setLookdev(false);
    FakePreview preview;
    renderer.setGpuPreview(&preview);
    renderer.setDisplayFrame(layerFrame(1, linesGeometry(strands, nullptr, true, nullptr)));
    const CapturedMessages messages;

    // No layer holds 41 points: nothing runs and frames are asked for.
    preview.points = 41;
    preview.pending = true;
    renderFrame(renderer, rhi(), camera, size);
    EXPECT_EQ(preview.syncedRhi, rhi());
    EXPECT_EQ(preview.runs, 0);
    EXPECT_EQ(renderer.gpuPreviewError(), "no strand lines item draws the graph's output");
    // The request is kept, not dropped, and needsAnotherFrame() keeps the frames coming until a
    // fitting layer turns up. Such waiting is no failure, so no message is written.
    EXPECT_TRUE(renderer.gpuPreviewPending());
    EXPECT_TRUE(renderer.needsAnotherFrame());
    EXPECT_TRUE(messages.ours().isEmpty()) << messages.ours().join('\n').toStdString();

    // The layer was uploaded in that frame; a new one is uploaded in the next, so the preview
    // waits another frame.
    preview.points = 40;
    renderer.setDisplayFrame(layerFrame(1, linesGeometry(strands, nullptr, true, nullptr)));
    renderFrame(renderer, rhi(), camera, size);
    EXPECT_EQ(preview.runs, 0);
    EXPECT_TRUE(renderer.gpuPreviewPending());

    renderFrame(renderer, rhi(), camera, size);
    ASSERT_EQ(preview.runs, 1);
    const DrawItem& item = renderer.layerItem(1);
    // A lit strand layer offers all four of its vertex buffers. They must be the item's own, since
    // the frame is drawn from them right afterwards.
    EXPECT_EQ(preview.lastTargets.points, item.positions.get());
    EXPECT_EQ(preview.lastTargets.second, item.normals.get());
    EXPECT_EQ(preview.lastTargets.third, item.tangents.get());
    EXPECT_EQ(preview.lastTargets.extra, item.texCoords.get());
    EXPECT_EQ(preview.lastTargets.pointCount, 40u);
    EXPECT_TRUE(renderer.gpuPreviewRan());
    EXPECT_FALSE(renderer.gpuPreviewPending());
    EXPECT_FALSE(renderer.needsAnotherFrame());
    EXPECT_TRUE(renderer.gpuPreviewError().empty());

    // The buffers no longer hold the uploaded strands: the next change is uploaded whole.
    EXPECT_FALSE(item.linesUploaded);
    // One strand out of ten with its index given would normally be a partial upload. After the
    // preview has written, the other nine in the buffer are no longer the uploaded ones, so
    // patching strand 2 would leave them wrong.
    const auto moved = movedStrands(*strands, {2}, {0, 1, 0});
    renderer.setDisplayFrame(
        layerFrame(1, linesGeometry(moved, nullptr, true, nullptr), changedStrands({2})));
    renderFrame(renderer, rhi(), camera, size);
    EXPECT_FALSE(renderer.lastUploadPartial());
    renderer.setGpuPreview(nullptr);
}

TEST_P(GroomRendererFrameGl, ARepeatedPreviewFailureIsLoggedOnce) {
    const auto strands = standingStrands({{-0.5f, 0, 0}, 10, 1, 0.1f, 4, 0.5f, 0.01f, 1, 0});
    GroomRenderer renderer;
    renderer.setLookdev(false);
    FakePreview preview;
    preview.points = 40;
    preview.succeeds = false;
    renderer.setGpuPreview(&preview);
    renderer.setDisplayFrame(layerFrame(1, linesGeometry(strands, nullptr, false, nullptr)));
    // This frame gets the layer uploaded, so the preview does not have to wait in the two that
    // follow.
    renderFrame(renderer, rhi(), frontCamera(), QSize(32, 24));
    const CapturedMessages messages;
    for (int frame = 0; frame < 2; ++frame) {
        // Asked for anew each time, so that both frames reach run() and fail with the same text.
        preview.pending = true;
        renderFrame(renderer, rhi(), frontCamera(), QSize(32, 24));
    }
    EXPECT_EQ(preview.runs, 2);
    EXPECT_EQ(messages.countOf(QStringLiteral("Velloran: the GPU preview did not run: ") +
                               QString::fromStdString(preview.failure)),
              1);
    EXPECT_EQ(renderer.gpuPreviewError(), preview.failure);
    EXPECT_FALSE(renderer.gpuPreviewRan());
    EXPECT_EQ(preview.lastTargets.second, nullptr); // unlit strands have no frames
    // A failed run leaves the buffers counted as holding the uploaded strands, unlike a successful
    // one, so a later change can still be uploaded in part.
    EXPECT_TRUE(renderer.layerItem(1).linesUploaded);
    const int releases = preview.releases; // meeting the device released the engine too
    renderer.setGpuPreview(nullptr);
    // Taking the preview away releases its engine exactly once.
    EXPECT_EQ(preview.releases, releases + 1);
}

// What a minimised window's swap chain reports: no height. No back end makes such a texture
// target, so this one only answers its size and the pass descriptor of a real one.
class ZeroHighTarget : public QRhiSwapChainRenderTarget {
public:
    explicit ZeroHighTarget(QRhiRenderPassDescriptor* pass)
        : QRhiSwapChainRenderTarget(nullptr, nullptr) {
        // The descriptor is only borrowed: it must outlive this target, which is why the test
        // declares the owner of the pass first.
        setRenderPassDescriptor(pass);
    }
    QSize pixelSize() const override { return {64, 0}; }
    float devicePixelRatio() const override { return 1.0f; }
    int sampleCount() const override { return 1; }
    void destroy() override {}
};

TEST(GroomRendererFrameTest, AZeroHighTargetKeepsTheViewportAboveZero) {
    // The Null back end records passes into any target without touching it.
    QRhiNullInitParams params;
    std::unique_ptr<QRhi> null(QRhi::create(QRhi::Null, &params));
    // This one-pixel-high texture is never drawn to; it exists to get a genuine pass descriptor
    // for pipelines to be made against.
    std::unique_ptr<QRhiTexture> texture(
        null->newTexture(QRhiTexture::RGBA8, QSize(64, 1), 1, QRhiTexture::RenderTarget));
    ASSERT_TRUE(texture->create());
    std::unique_ptr<QRhiTextureRenderTarget> real(
        null->newTextureRenderTarget({QRhiColorAttachment(texture.get())}));
    std::unique_ptr<QRhiRenderPassDescriptor> pass(real->newCompatibleRenderPassDescriptor());
    ZeroHighTarget target(pass.get());

    GroomRenderer renderer;
    renderer.setDisplayFrame(layerFrame(7, overlayLines()));
    const OrbitCamera camera = frontCamera();
    QRhiCommandBuffer* commands = nullptr;
    // The frame is opened and closed by hand, because OffscreenTarget brings a texture target of
    // its own.
    ASSERT_EQ(null->beginOffscreenFrame(&commands), QRhi::FrameOpSuccess);
    renderer.render(null.get(), commands, &target, camera);
    null->endOffscreenFrame();
    const std::vector<float> block = readFloats(null.get(), renderer.layerItem(7).uniforms.get());
    ASSERT_EQ(block.size(), 40u);
    // With a height of 0 the aspect ratio is taken as 1, not as 64 divided by something, which
    // keeps the matrix finite.
    const QMatrix4x4 mvp = camera.projection(1.0f, null->clipSpaceCorrMatrix()) * camera.view();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(block[size_t(i)], mvp.constData()[i], 1e-5f) << i;
    EXPECT_EQ(block[32], 64.0f);
    // The height in the block is raised from 0 to 1, and the focal length below is worked out for
    // that height of 1 as well.
    EXPECT_EQ(block[33], 1.0f);
    const float focal = focalPixels(1.0f / std::tan(camera.fov * 0.5f * 3.1415927f / 180.0f), 1);
    EXPECT_NEAR(block[34], focal, 1e-5f);
    renderer.releaseResources();
}

// The preview's engine on OpenGL binds a vertex array, a program and a buffer of its own, and
// writes the points straight into the strand item's buffer.
class BindingPreview : public FakePreview {
public:
    explicit BindingPreview(std::vector<float> points) : points_(std::move(points)) {
        // The callback holds `this`, so the object has to stay where it was constructed while a
        // renderer may call it.
        onRun = [this](QRhi*, const GpuPreviewTargets& targets) { write(targets); };
    }
    void release(QRhi* rhi) {
        // OpenGL objects can be deleted only with their context current. That is why this is an
        // explicit call taking the device, made while the device still exists, and not the work of
        // a destructor.
        if (!rhi->makeThreadLocalNativeContextCurrent())
            return;
        program_.reset();
        if (vertexArray_)
            QOpenGLContext::currentContext()->extraFunctions()->glDeleteVertexArrays(1,
                                                                                     &vertexArray_);
    }

private:
    void write(const GpuPreviewTargets& targets) {
        // No context is made current here: the preview relies on the one the renderer runs it in.
        QOpenGLContext* context = QOpenGLContext::currentContext();
        ASSERT_NE(context, nullptr);
        QOpenGLExtraFunctions* gl = context->extraFunctions();
        program_ = std::make_unique<QOpenGLShaderProgram>();
        program_->addShaderFromSourceCode(QOpenGLShader::Vertex,
                                          "#version 330 core\n"
                                          "layout(location = 0) in vec3 p;\n"
                                          "void main() { gl_Position = vec4(p, 1.0); }\n");
        program_->addShaderFromSourceCode(QOpenGLShader::Fragment,
                                          "#version 330 core\n"
                                          "out vec4 c;\n"
                                          "void main() { c = vec4(1.0); }\n");
        ASSERT_TRUE(program_->link());
        // Program, vertex array and buffer stay bound on return. QRhi caches what it has bound, so
        // a renderer that did not tell it about foreign calls would draw the rest of the frame
        // with these.
        program_->bind();
        gl->glGenVertexArrays(1, &vertexArray_);
        gl->glBindVertexArray(vertexArray_);
        // On OpenGL the native object is a pointer to the buffer's name, hence the cast and the
        // dereference below. One slot means there is a single buffer and not one for each frame in
        // flight.
        const QRhiBuffer::NativeBuffer native = targets.points->nativeBuffer();
        ASSERT_EQ(native.slotCount, 1);
        gl->glBindBuffer(GL_ARRAY_BUFFER, *static_cast<const GLuint*>(native.objects[0]));
        // Runs at once and overwrites from the start of the buffer, which must hold at least as
        // many floats: for 78 points 234 floats, or 936 bytes.
        gl->glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(points_.size() * sizeof(float)),
                            points_.data());
        gl->glEnableVertexAttribArray(0);
        gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    }

    std::vector<float> points_;
    std::unique_ptr<QOpenGLShaderProgram> program_;
    // Zero means no array has been made, and release() then skips the deletion.
    GLuint vertexArray_ = 0;
};

// OpenGL runs what QRhi records only when the frame ends, the preview's calls at once: what the
// frame recorded before the preview must run before it, and QRhi must not trust its cached
// bindings afterwards.
TEST(GroomRendererPreviewGl, APreviewWithObjectsOfItsOwnRunsInTheFramesOrder) {
    const TestRhi test = makeTestRhi(QStringLiteral("OpenGL"));
    ASSERT_NE(test.rhi, nullptr);
    QRhi* rhi = test.rhi.get();
    const OrbitCamera camera = frontCamera();
    const QSize size(96, 72);
    const StrandGrid grid{{-0.6f, 0, 0}, 13, 1, 0.1f, 6, 0.6f, 0.01f, 1, 0};
    const auto strands = standingStrands(grid);
    const auto shifted =
        movedStrands(*strands, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {0.25f, 0.2f, 0.1f});
    // Both renderers go through the same set-up and differ only in the strands handed in, so any
    // difference between their images comes from the points.
    const auto setUp = [&](GroomRenderer& renderer, std::shared_ptr<const StrandSet> lines) {
        // Only the plain frame draws the strands from the item's buffer the preview writes.
        renderer.setLookdev(false);
        renderer.widthCoverage = false;
        renderer.clumpLod = false;
        renderer.setScalp(gridScalp(4, 1.0f));
        renderer.setDisplayFrame(layerFrame(1, linesGeometry(lines, nullptr, false, nullptr)));
    };

    GroomRenderer expected;
    setUp(expected, shifted);
    // The image to reach: the moved strands uploaded the ordinary way, with no preview attached.
    const QImage reference = renderFrame(expected, rhi, camera, size);

    GroomRenderer renderer;
    BindingPreview preview(pointFloats(*shifted));
    preview.points = strands->pointCount();
    renderer.setGpuPreview(&preview);
    setUp(renderer, strands);
    // Uploads the old strands, so that the buffer exists before the preview is asked to write into
    // it.
    const QImage before = renderFrame(renderer, rhi, camera, size);

    // The frame first records a late write of the old points, as the look-dev renderer's
    // uploads come before the preview; the preview then writes the moved ones.
    preview.pending = true;
    const std::vector<float> old = pointFloats(*strands);
    OffscreenTarget target(size, rhi, 1);
    const QImage written =
        target
            .render(
                [&](QRhi* device, QRhiCommandBuffer* commands, QRhiRenderTarget* renderTarget) {
                    // The batch is recorded ahead of render() on the same command buffer. If it
                    // were still waiting when the preview writes, the old points would land on top
                    // at the end of the frame and `written` would look like `before`.
                    QRhiResourceUpdateBatch* batch = device->nextResourceUpdateBatch();
                    batch->uploadStaticBuffer(renderer.layerItem(1).positions.get(), 0,
                                              int(old.size() * sizeof(float)), old.data());
                    commands->resourceUpdate(batch);
                    renderer.render(device, commands, renderTarget, camera);
                },
                true)
            .image;
    ASSERT_EQ(preview.runs, 1);
    // The frames after it, with the preview's objects bound and then deleted.
    const QImage after = renderFrame(renderer, rhi, camera, size);
    // Deletes the objects that were left bound, so the last frame shows that drawing no longer
    // depends on them.
    preview.release(rhi);
    const QImage released = renderFrame(renderer, rhi, camera, size);
    saveScreenshot(before, QStringLiteral("preview_before"));
    saveScreenshot(written, QStringLiteral("preview_written"));
    saveScreenshot(reference, QStringLiteral("preview_reference"));
    // Without this check the three equalities below would also hold if the move could not be seen
    // in the image at all.
    EXPECT_FALSE(before == reference);
    EXPECT_TRUE(written == reference);
    EXPECT_TRUE(after == reference);
    EXPECT_TRUE(released == reference);
    renderer.setGpuPreview(nullptr);
}

// The look-dev frame shades the strands from its point texture and never makes the strands
// layer's buffers: a preview must be handed the texture alone.
TEST(GroomRendererPreviewGl, WithLookdevOnAPreviewWritesOnlyTheLookdevPointTexture) {
    const TestRhi test = makeTestRhi(QStringLiteral("OpenGL"));
    ASSERT_NE(test.rhi, nullptr);
    QRhi* rhi = test.rhi.get();
    const OrbitCamera camera = frontCamera();
    const QSize size(96, 72);
    const auto strands = standingStrands({{-0.6f, 0, 0}, 13, 1, 0.1f, 6, 0.6f, 0.01f, 1, 0});
    GroomRenderer renderer;
    // Look-dev is not switched off here, unlike in the tests above, so these frames take the
    // look-dev path.
    renderer.setScalp(gridScalp(4, 1.0f));
    renderer.setDisplayFrame(layerFrame(1, linesGeometry(strands, nullptr, true, nullptr)));
    renderer.setHair(strands, 1, HairChange{1, 0, nullptr});
    FakePreview preview;
    preview.points = strands->pointCount();
    renderer.setGpuPreview(&preview);

    // The frame that uploads the hair makes the preview wait for the next one.
    for (int frame = 0; frame < 4 && preview.runs == 0; ++frame) {
        preview.pending = true;
        renderFrame(renderer, rhi, camera, size);
        ASSERT_TRUE(renderer.lookdevDrew()) << "frame " << frame;
    }
    ASSERT_EQ(preview.runs, 1);
    EXPECT_TRUE(renderer.gpuPreviewRan());
    EXPECT_TRUE(renderer.gpuPreviewError().empty()) << renderer.gpuPreviewError();
    const LookdevRenderer::PointTarget point = renderer.lookdev().gpuPointTarget();
    ASSERT_NE(point.texture, nullptr);
    EXPECT_EQ(preview.lastTargets.texture, point.texture);
    EXPECT_EQ(preview.lastTargets.textureWidth, point.width);
    // The texture is addressed by its width, so the preview needs that and the number of points to
    // place each one.
    EXPECT_EQ(preview.lastTargets.pointCount, strands->pointCount());
    EXPECT_EQ(preview.lastTargets.points, nullptr);
    EXPECT_EQ(preview.lastTargets.second, nullptr);
    EXPECT_EQ(preview.lastTargets.third, nullptr);
    EXPECT_EQ(preview.lastTargets.extra, nullptr);
    // The layer was given geometry through setDisplayFrame() too, yet its buffers must not be made
    // while look-dev does the drawing.
    EXPECT_EQ(renderer.layerItem(1).positions, nullptr) << "the strands layer is not uploaded";
    renderer.setGpuPreview(nullptr);
}

// Another document's first strands come at the version and serial the last one's did: after
// the clear of a document change they are still uploaded and shown.
TEST(GroomRendererClearGl, TheNextDocumentsHairIsUploadedAtAnyVersion) {
    const TestRhi test = makeTestRhi(QStringLiteral("OpenGL"));
    ASSERT_NE(test.rhi, nullptr);
    const OrbitCamera camera = frontCamera();
    GroomRenderer renderer;
    renderer.setScalp(gridScalp(4, 1.0f));
    // Version and change are the same on every call, so only clear() in between can make the
    // renderer see the second set as new.
    const auto shown = [&](std::shared_ptr<const StrandSet> strands) {
        renderer.setHair(strands, 1, HairChange{1, 0, nullptr});
        renderFrame(renderer, test.rhi.get(), camera, QSize(96, 72));
        ASSERT_TRUE(renderer.lookdevDrew());
        EXPECT_EQ(renderer.lookdev().uploadedStrands(), strands->strandCount());
    };
    shown(standingStrands({{-0.6f, 0, 0}, 13, 1, 0.1f, 6, 0.6f, 0.01f, 1, 0}));
    const uint64_t uploads = renderer.lookdev().uploadCount();
    renderer.clear();
    shown(standingStrands({{-0.3f, 0, 0}, 5, 2, 0.1f, 4, 0.8f, 0.01f, 1, 0}));
    // Exactly one more: clear() itself uploads nothing, and the new strands go up once.
    EXPECT_EQ(renderer.lookdev().uploadCount(), uploads + 1);
}

// Runs the suite for each entry of testBackends; backEndName labels the instances.
INSTANTIATE_TEST_SUITE_P(BackEnds, GroomRendererFrameGl, ::testing::ValuesIn(testBackends),
                         backEndName);

} // namespace
} // namespace velloran::app
