/*
 * Creates a QRhi for a named back end, draws lists of vertex streams with it into an offscreen
 * image, and records Qt's messages. A test gets its QRhi from makeTestRhi, builds draws with
 * solidDraw or by hand, and passes them to drawFrame, which builds the pipelines, uploads the
 * data, records one pass and returns the image. GPU objects made for a frame live only inside that
 * call. The captures share one global pointer, so only one can be active at a time.
 */
#include "renderFixtures.h"

#include "app/render/OffscreenTarget.h"
#include "app/render/PipelineSet.h"
#include "app/render/buildPipelineSet.h"
#include "app/render/createOffscreenRhi.h"

#include <QDir>
#include <QMatrix4x4>
#include <QtGui/private/qrhi_p.h>
#include <QtGui/private/qrhivulkan_p.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>

// These overloads stand outside the namespace because googletest finds PrintTo by
// argument-dependent lookup, which searches the namespace of the printed type.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

void PrintTo(const QColor& colour, std::ostream* out) {
    *out << '(' << colour.red() << ", " << colour.green() << ", " << colour.blue() << ", "
         << colour.alpha() << ')';
}

namespace velloran::app {
namespace {

// Qt's message handler is a plain function without a context argument, so record finds its object
// through this pointer.
CapturedMessages* activeCapture = nullptr;

// For the widgets' contexts, whose drivers are unloaded with the display after the tests.
class KeepLibrariesLoaded : public ::testing::Environment {
public:
    // Runs after the last test and before main ends, while the drivers the widgets loaded are
    // still there to be kept.
    void TearDown() override { keepLoadedLibrariesToTheEnd(); }
};

// Initialising this variable is what registers the environment, before main runs the tests.
// Googletest owns the object and deletes it.
const ::testing::Environment* const keepLibrariesLoaded =
    ::testing::AddGlobalTestEnvironment(new KeepLibrariesLoaded);

// The GPU objects of one test draw, alive until the frame is done.
struct DrawResources {
    std::vector<std::unique_ptr<QRhiBuffer>> vertexBuffers;
    std::unique_ptr<QRhiBuffer> uniforms;
    std::unique_ptr<QRhiShaderResourceBindings> bindings;
    // Not owned: it comes from drawFrame's PipelineSet. Null makes drawFrame skip the draw.
    QRhiGraphicsPipeline* pipeline = nullptr;
    int vertices = 0;
};

// What the renderer would upload: the back end's clip-space correction, the target's size and
// sample count.
ViewportBlock uploadedBlock(QRhi* rhi, QSize size, int samples, ViewportBlock block) {
    block.viewport[0] = float(size.width());
    block.viewport[1] = float(size.height());
    // Both 0 and 1 mean no multisampling, and the shader gets 1 for either.
    block.lines[1] = float(std::max(samples, 1));
    QMatrix4x4 mvp;
    // Both sides hold the matrix column by column. Writing through data() also makes QMatrix4x4
    // treat it as a general matrix, so the product below takes no shortcut for an identity.
    std::copy(block.mvp.begin(), block.mvp.end(), mvp.data());
    // The correction stands on the left, so it acts on the clip-space position after mvp has been
    // applied.
    const QMatrix4x4 corrected = rhi->clipSpaceCorrMatrix() * mvp;
    std::copy(corrected.constData(), corrected.constData() + 16, block.mvp.begin());
    return block;
}

} // namespace

// Mesa's drivers and the LLVM they load keep allocations for the life of the process, reachable
// from their globals. Unloaded when the Vulkan instance goes or the application object closes
// the display, those turn into leaks that LeakSanitizer reports with no usable stack (the
// drivers have no frame pointers, so no suppression matches). Every library loaded so far stays
// loaded to the end instead; our own allocations are checked as before.
void keepLoadedLibrariesToTheEnd() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // The main program is listed with an empty name and is skipped. RTLD_NOLOAD touches
            // only what is already loaded, and RTLD_NODELETE marks it to stay. The returned handle
            // is not needed, since the mark outlasts it.
            if (info->dlpi_name && info->dlpi_name[0])
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero continues with the next library; any other value would end the walk.
            return 0;
        },
        nullptr);
}

void expectNear(const Vec3f& actual, const Vec3f& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// CapturedMessages::countOf compares whole texts, so even a changed space here makes it a
// different message.
QString fallbackLine(const char* apiName) {
    return QStringLiteral("Velloran: VELLORAN_APP_RHI asks for %1, which this build does not "
                          "draw with; drawing with OpenGL")
        .arg(QLatin1String(apiName));
}

std::vector<float> quadPositions(float x0, float y0, float x1, float y1, float z) {
    // The triangles share the diagonal from (x0, y0) to (x1, y1) and turn the same way,
    // counter-clockwise when x0 < x1 and y0 < y1. Callers who swap the corners may flip the
    // winding.
    return {x0, y0, z, x1, y0, z, x1, y1, z, x0, y0, z, x1, y1, z, x0, y1, z};
}

void BackEndTest::SetUp() {
    test_ = makeTestRhi(backend());
    ASSERT_NE(test_.rhi, nullptr) << "no " << GetParam() << " QRhi";
}

void PrintTo(DrawKind kind, std::ostream* out) { *out << "kind " << int(kind); }

TestDraw solidDraw(DrawKind kind, std::vector<float> positions, std::array<float, 4> rgba) {
    // Three floats make a vertex. This is taken before positions is moved away below, and every
    // other stream is repeated this many times to match.
    const size_t n = positions.size() / 3;
    const auto repeated = [n](std::vector<float> one) {
        std::vector<float> all;
        for (size_t i = 0; i < n; ++i)
            all.insert(all.end(), one.begin(), one.end());
        return all;
    };
    const std::vector<float> uv = repeated({1.0f, -1.0f});
    const std::vector<float> colors = repeated({rgba[0], rgba[1], rgba[2], rgba[3]});
    TestDraw draw;
    draw.kind = kind;
    draw.block.light = {0, 0, 1, 1};
    const bool colored = kind == DrawKind::ColoredLines || kind == DrawKind::ColoredStrands ||
                         kind == DrawKind::OverlayColoredLines || kind == DrawKind::ColoredMesh ||
                         kind == DrawKind::Dots;
    // For the coloured kinds the block stays white, and rgba goes into the vertex stream instead.
    if (!colored)
        draw.block.color = rgba;
    // Positions come first for every kind, because drawFrame counts the vertices from stream 0.
    // The order of the pushes below is the order of the vertex bindings.
    draw.streams.push_back(std::move(positions));
    switch (kind) {
    case DrawKind::LitLines:
        draw.streams.push_back(repeated({0, 0, 1}));
        draw.streams.push_back(repeated({1, 0, 0}));
        draw.streams.push_back(uv);
        break;
    case DrawKind::Strands:
        draw.streams.push_back(uv);
        break;
    case DrawKind::ColoredStrands:
        draw.streams.push_back(colors);
        draw.streams.push_back(uv);
        break;
    case DrawKind::ColoredLines:
    case DrawKind::OverlayColoredLines:
    case DrawKind::ColoredMesh:
        draw.streams.push_back(colors);
        break;
    case DrawKind::Surface:
        draw.streams.push_back(repeated({0, 0, 1}));
        break;
    case DrawKind::Dots: {
        // Vertex i takes corner i % 6, so vertex 7 gets (3, -3). Six vertices in a row at the same
        // position form one dot of 6 x 6 pixels.
        const float corners[6][2] = {{-3, -3}, {3, -3}, {3, 3}, {-3, -3}, {3, 3}, {-3, 3}};
        std::vector<float> offsets;
        for (size_t i = 0; i < n; ++i)
            offsets.insert(offsets.end(), corners[i % 6], corners[i % 6] + 2);
        draw.streams.push_back(offsets);
        draw.streams.push_back(colors);
        break;
    }
    // The remaining kinds get positions alone and take their colour from the block.
    default:
        break;
    }
    return draw;
}

TestRhi makeTestRhi(const QString& backend) {
    TestRhi made;
    if (backend == QLatin1String("OpenGL")) {
        // A value set in the caller's environment could ask for another back end, so the variable
        // is cleared while the QRhi is made.
        const ScopedEnvironment unset("VELLORAN_APP_RHI", nullptr);
        made.rhi = createOffscreenRhi();
        // A QRhi on another back end is dropped, so that the test fails instead of measuring the
        // wrong one.
        if (made.rhi && made.rhi->backend() != QRhi::OpenGLES2)
            made.rhi.reset();
    } else if (backend == QLatin1String("Vulkan")) {
        // The instance is stored in the result because the QRhi uses it for its whole life.
        // TestRhi's member order destroys the QRhi first.
        made.instance = std::make_unique<QVulkanInstance>();
        made.instance->setExtensions(QRhiVulkanInitParams::preferredInstanceExtensions());
        if (!made.instance->create())
            return made;
        QRhiVulkanInitParams params;
        params.inst = made.instance.get();
        made.rhi.reset(QRhi::create(QRhi::Vulkan, &params));
    }
    // This has to come after the QRhi is made, since only libraries loaded by then are marked.
    keepLoadedLibrariesToTheEnd();
    return made;
}

QImage drawFrame(QRhi* rhi, QSize size, int samples, const std::vector<TestDraw>& draws,
                 QColor clear, const QString& shaderRoot) {
    OffscreenTarget target(size, rhi, samples);
    if (!target.renderTarget()) {
        // A non-fatal failure, because googletest's fatal ones need a function that returns void.
        // The caller gets a null image.
        ADD_FAILURE() << "no offscreen target of " << size.width() << " x " << size.height()
                      << " at " << samples << " samples";
        return QImage();
    }
    PipelineSet set;
    // A pipeline works only with a compatible render pass and the same sample count, so the set is
    // built for this target.
    buildPipelineSet(rhi, target.renderPass(), samples, set, shaderRoot);

    QRhiResourceUpdateBatch* uploads = rhi->nextResourceUpdateBatch();
    // Declared after the target and the pipelines, so it is destroyed before them, and its buffers
    // stay alive until the frame has been read back.
    std::vector<DrawResources> resources(draws.size());
    for (size_t i = 0; i < draws.size(); ++i) {
        const TestDraw& draw = draws[i];
        DrawResources& r = resources[i];
        r.pipeline = set.pipeline(draw.kind, draw.translucent);
        // 18 position floats give 6 vertices. A draw without streams gets 0.
        r.vertices = draw.streams.empty() ? 0 : int(draw.streams[0].size() / 3);
        for (const std::vector<float>& stream : draw.streams) {
            const int bytes = int(stream.size() * sizeof(float));
            r.vertexBuffers.emplace_back(
                rhi->newBuffer(QRhiBuffer::Immutable, QRhiBuffer::VertexBuffer, bytes));
            r.vertexBuffers.back()->create();
            uploads->uploadStaticBuffer(r.vertexBuffers.back().get(), stream.data());
        }
        const ViewportBlock block = uploadedBlock(rhi, size, samples, draw.block);
        r.uniforms.reset(rhi->newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::UniformBuffer,
                                        int(sizeof(ViewportBlock))));
        r.uniforms->create();
        uploads->updateDynamicBuffer(r.uniforms.get(), 0, int(sizeof(block)), &block);
        r.bindings.reset(rhi->newShaderResourceBindings());
        r.bindings->setBindings({QRhiShaderResourceBinding::uniformBuffer(
            0, QRhiShaderResourceBinding::VertexStage | QRhiShaderResourceBinding::FragmentStage,
            r.uniforms.get())});
        r.bindings->create();
    }
    const OffscreenResult result = target.render(
        [&](QRhi*, QRhiCommandBuffer* commands, QRhiRenderTarget* renderTarget) {
            // QRhi allows no resource updates inside a pass, so the whole batch is handed over
            // here and carried out before the first draw.
            commands->beginPass(renderTarget, clear, {1.0f, 0}, uploads);
            for (const DrawResources& r : resources) {
                if (!r.pipeline)
                    continue;
                commands->setGraphicsPipeline(r.pipeline);
                // QRhi wants the pipeline set before the viewport, so this follows
                // setGraphicsPipeline.
                commands->setViewport(QRhiViewport(0, 0, size.width(), size.height()));
                commands->setShaderResources(r.bindings.get());
                std::vector<QRhiCommandBuffer::VertexInput> inputs;
                // Stream i becomes vertex binding i, each from offset 0.
                for (const auto& buffer : r.vertexBuffers)
                    inputs.emplace_back(buffer.get(), 0);
                commands->setVertexInput(0, int(inputs.size()), inputs.data());
                commands->draw(quint32(r.vertices));
            }
            commands->endPass();
        },
        true);
    EXPECT_EQ(result.frames, 1);
    return result.image;
}

QString saveScreenshot(const QImage& image, const QString& name) {
    const QString folder = QStringLiteral(VELLORAN_RENDER_SCREENSHOTS);
    // Creates missing parent folders too, and succeeds when the folder is already there.
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    // A failed save marks the test as failed but does not stop it, and the path is returned all
    // the same.
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
}

CapturedMessages::CapturedMessages() {
    // Set before the handler is installed, so that the first message already finds its capture.
    activeCapture = this;
    previous_ = qInstallMessageHandler(&CapturedMessages::record);
}

CapturedMessages::~CapturedMessages() {
    // The old handler returns before the pointer is cleared, the reverse of the constructor's
    // order.
    qInstallMessageHandler(previous_);
    activeCapture = nullptr;
}

QStringList CapturedMessages::ours() const {
    QStringList kept;
    for (const QString& text : texts_)
        if (text.startsWith(QLatin1String("Velloran: ")))
            kept.append(text);
    return kept;
}

void CapturedMessages::record(QtMsgType type, const QMessageLogContext& context,
                              const QString& text) {
    if (!activeCapture)
        return;
    // The text is stored as Qt passes it, without type or context, and then goes on to the
    // previous handler, so it still shows in the test's output.
    activeCapture->texts_.append(text);
    if (activeCapture->previous_)
        activeCapture->previous_(type, context, text);
}

} // namespace velloran::app
