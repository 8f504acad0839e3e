// The GPU look preview on the viewport's OpenGL context: engines, kernel status and runs, with
// engines that record and with the OpenGL engine writing into a shown viewport's buffers.
// The planner's headers come before Qt's (their member `slots`); compiled alone.
#include "gpu/DragPreview.h"
#include "gpu/GLLookEngine.h"
#include "gpu/LookRun.h"
#include "gpu/conservativeBounds.h"
#include "gpu/tests/RecordingEngine.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"

#include "app/render/tests/renderFixtures.h"
#include "app/viewport/GpuLookPreview.h"
#include "display/DisplayBuilder.h"
#include "display/DisplayInputs.h"
#include "display/DisplaySettings.h"
#include "previewFixtures.h"
#include "viewportFixtures.h"
#include "viewportWidgetFixtures.h"

#include <QOpenGLContext>
#include <QTest>
#include <QtGui/private/qrhi_p.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace velloran::app {
namespace {

using brushsessiontest::ScratchFolder;

// Kernels compiled once for every process of the test binary.
ScopedEnvironment sharedKernelCache() {
    return ScopedEnvironment("VELLORAN_GL_CACHE", VELLORAN_VIEWPORT_GL_CACHE);
}

// Position buffers of a given point count on the QRhi, as the renderer makes them.
struct PointBuffers {
    std::unique_ptr<QRhiBuffer> points;
    PointBuffers(QRhi* rhi, uint64_t count) {
        // Twelve bytes a point are three packed floats, the layout pointFloats is compared with
        // further down.
        points.reset(rhi->newBuffer(QRhiBuffer::Static,
                                    QRhiBuffer::VertexBuffer | QRhiBuffer::StorageBuffer,
                                    int(count * 12)));
        EXPECT_TRUE(points->create());
    }
    GpuPreviewTargets targets(uint64_t count) const {
        GpuPreviewTargets made;
        made.points = points.get();
        made.pointCount = count;
        return made;
    }
};

// Members are built in the order declared and destroyed in reverse: the cache setting is in place
// before the QRhi is made, and the preview goes before the document it points to, which goes
// before its folder.
struct GpuLookPreviewEngineGl : ::testing::Test {
    ScopedEnvironment cache = sharedKernelCache();
    ScratchFolder folder;
    std::unique_ptr<GroomDocument> document = previewtest::previewDocument(folder, 100.0);
    GpuLookPreview preview;
    TestRhi gl = makeTestRhi(QStringLiteral("OpenGL"));
    std::string reason;
    // Counts the engines handed out; a factory call that throws leaves it as it was.
    int enginesMade = 0;
    std::string factoryFailure; // thrown by the factory when not empty

    void SetUp() override {
        ASSERT_NE(gl.rhi, nullptr);
        // The lambda captures the fixture and reads factoryFailure on each call, so a test can
        // switch the failure on and off after SetUp.
        preview.setEngineFactory([this]() -> std::unique_ptr<gpu::LookEngine> {
            if (!factoryFailure.empty())
                throw std::runtime_error(factoryFailure);
            ++enginesMade;
            return std::make_unique<gpu::test::RecordingEngine>();
        });
        preview.setDocument(document.get());
    }
    // Only plans: the buffers are written by a later run. A refusal leaves its text in reason,
    // which the assertions print.
    bool drag(double keep) { return preview.plan("length", "keep", keep, reason); }
};

TEST_F(GpuLookPreviewEngineGl, TheEngineIsKeptForItsContextAndMadeAgainForAnother) {
    // The targets must name exactly the point count of the graph's last result, or the run is
    // refused.
    const uint64_t count = document->session().lastResult().strands->pointCount();
    PointBuffers buffers(gl.rhi.get(), count);
    ASSERT_TRUE(drag(0.5)) << reason;
    ASSERT_TRUE(preview.run(gl.rhi.get(), buffers.targets(count), reason)) << reason;
    EXPECT_EQ(enginesMade, 1);
    EXPECT_FALSE(preview.hasPendingRun());
    EXPECT_EQ(preview.runs(), 1u);
    EXPECT_EQ(preview.lastReason(), "");
    EXPECT_GT(preview.lastRunMs(), 0.0);
    EXPECT_EQ(preview.uploadedStrands(), document->session().lastResult().strands->strandCount());
    EXPECT_FALSE(preview.uploadPartial()) << "the first upload is whole";
    const gpu::LookBounds bounds = preview.writtenBounds();
    EXPECT_TRUE(bounds.valid);
    EXPECT_LT(bounds.min.y, bounds.max.y);

    // A run uses up its plan, so each further run needs a new drag first.
    ASSERT_TRUE(drag(0.25)) << reason;
    ASSERT_TRUE(preview.run(gl.rhi.get(), buffers.targets(count), reason)) << reason;
    EXPECT_EQ(enginesMade, 1) << "kept while usable";

    TestRhi other = makeTestRhi(QStringLiteral("OpenGL"));
    ASSERT_NE(other.rhi, nullptr);
    // A QRhi's buffers can be used only with the QRhi that made them, so the second context gets
    // its own.
    PointBuffers otherBuffers(other.rhi.get(), count);
    ASSERT_TRUE(drag(0.3)) << reason;
    ASSERT_TRUE(preview.run(other.rhi.get(), otherBuffers.targets(count), reason)) << reason;
    EXPECT_EQ(enginesMade, 2) << "another context, another engine";
    // The count goes on across engines: two runs on the first and one on the second.
    EXPECT_EQ(preview.runs(), 3u);
}

TEST_F(GpuLookPreviewEngineGl, RunsIntoOtherStrandsOrWithoutBuffersAreRefusedOnce) {
    const uint64_t count = document->session().lastResult().strands->pointCount();
    // The buffer really has room for the extra point, so the first case is refused for its point
    // count and not for a short buffer.
    PointBuffers buffers(gl.rhi.get(), count + 1);
    const struct {
        const char* what;
        GpuPreviewTargets targets;
        const char* reason;
    } cases[] = {
        {"one point more", buffers.targets(count + 1),
         "the strands drawn are not the graph's output"},
        {"no buffer", GpuPreviewTargets{nullptr, nullptr, nullptr, nullptr, 0, count, nullptr},
         "nothing to write"},
    };
    for (const auto& c : cases) {
        // Each case plans anew, because the refused run before it dropped its plan.
        ASSERT_TRUE(drag(0.5)) << reason;
        EXPECT_FALSE(preview.run(gl.rhi.get(), c.targets, reason)) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
        EXPECT_EQ(preview.lastReason(), c.reason) << c.what;
        EXPECT_FALSE(preview.hasPendingRun()) << c.what << ": not retried before a request";
    }
    EXPECT_EQ(preview.runs(), 0u);
}

TEST_F(GpuLookPreviewEngineGl, AFailedEngineRefusesPlansUntilItIsReleased) {
    const uint64_t count = document->session().lastResult().strands->pointCount();
    PointBuffers buffers(gl.rhi.get(), count);
    // The same text must come back unchanged from the run, from engineError and from the next
    // plan.
    factoryFailure = "GPU preview: OpenGL 3.3 (the kernels need 4.5)";
    ASSERT_TRUE(drag(0.5)) << reason;
    EXPECT_FALSE(preview.run(gl.rhi.get(), buffers.targets(count), reason));
    EXPECT_EQ(reason, factoryFailure);
    EXPECT_EQ(preview.engineError(), factoryFailure);
    // The stored error now refuses at planning time, before a run could ask the factory again.
    EXPECT_FALSE(drag(0.4));
    EXPECT_EQ(reason, factoryFailure);
    // The factory must succeed again before the last run, which makes a new engine; releaseEngine
    // is what clears the stored error.
    factoryFailure.clear();
    preview.releaseEngine();
    EXPECT_EQ(preview.engineError(), "");
    ASSERT_TRUE(drag(0.4)) << reason;
    EXPECT_TRUE(preview.run(gl.rhi.get(), buffers.targets(count), reason)) << reason;
}

TEST(GpuLookPreviewKernelsGl, WhileKernelsCompilePlansWaitButReplansGoOn) {
    // A process of its own (ctest): no kernel of this context is ready before it asks.
    const ScopedEnvironment cache("VELLORAN_GL_CACHE", "0");
    ScratchFolder folder;
    auto document = previewtest::previewDocument(folder, 100.0);
    TestRhi gl = makeTestRhi(QStringLiteral("OpenGL"));
    ASSERT_NE(gl.rhi, nullptr);
    GpuLookPreview preview;
    preview.setDocument(document.get());
    std::string reason;
    // The preview has seen no QRhi yet, so this plan is accepted and becomes the one the checks
    // below start from.
    ASSERT_TRUE(preview.plan("length", "keep", 0.5, reason)) << "no kernel status off OpenGL";
    // With no context current the frame's poll starts no compile.
    if (QOpenGLContext* current = QOpenGLContext::currentContext())
        current->doneCurrent();
    // From here the preview knows it is on OpenGL, and a new plan depends on the state of the
    // kernels.
    preview.syncRhi(gl.rhi.get());
    ASSERT_TRUE(preview.usesOpenGL());
    std::string status;
    // With the kernels ready the next plan would be accepted and there would be no waiting to
    // observe, so the test skips itself.
    if (gpu::glKernelStatus(preview.currentPlan()->plan, &status))
        GTEST_SKIP() << "the kernels were ready already (not a process of its own)";
    EXPECT_FALSE(preview.plan("length", "keep", 0.25, reason));
    EXPECT_EQ(reason.rfind("the GPU's kernels are compiling (", 0), 0u) << reason;
    // The refused plan left no trace: the dragged value is still 0.5, not 0.25, and the request is
    // not counted.
    EXPECT_EQ(std::get<double>(preview.draggedValues().at("length").at("keep")), 0.5);
    EXPECT_EQ(preview.requested(), 1u);
    preview.replan();
    EXPECT_EQ(preview.requested(), 2u) << "a replan asks for no kernel status";
    EXPECT_NE(preview.currentPlan(), nullptr);
}

// A shown viewport on 10,000 strands whose Length "keep" is dragged: the OpenGL engine writes
// the strands layer's position buffer, which must hold the CPU's result for that value.
TEST(GpuLookPreviewRunGl, ADraggedKeepIsWrittenIntoTheStrandBuffer) {
    const ScopedEnvironment cache = sharedKernelCache();
    ScratchFolder folder;
    ScratchFolder referenceFolder;
    auto document = previewtest::previewDocument(folder, 2500.0);
    // The reference is evaluated on the CPU with 0.5 from the start, the value dragged below. Both
    // documents must hold the same strands, since their points are compared one by one.
    auto reference = previewtest::previewDocument(referenceFolder, 2500.0, 8, 0.5);
    const EvaluationResult& result = document->session().lastResult();
    ASSERT_EQ(result.strands->strandCount(),
              reference->session().lastResult().strands->strandCount());
    ASSERT_GE(result.strands->strandCount(), 9000u);

    Viewport viewport;
    viewport.resize(200, 200);
    GpuLookPreview preview;
    preview.setDocument(document.get());
    viewport.renderer().setGpuPreview(&preview);
    // The plain frame, whose strands layer holds the buffer the engine writes.
    viewport.renderer().setLookdev(false);
    DisplaySettings settings;
    DisplayBuilder builder;
    builder.build(makeDisplayInputs(result, false), settings);
    viewport.setScalp(result.scalp);
    viewport.setDisplayFrame(builder.frame());
    viewport.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewport));
    viewporttest::SignalLog log(viewport);
    ASSERT_TRUE(viewporttest::waitForFrame(viewport, log));

    // Taken before the drag: if it is unchanged afterwards, result still holds the undragged
    // strands, which the last check needs.
    const uint64_t serial = result.serial;
    std::string reason;
    // Each frame advances the kernel compiles; plans wait for them.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (preview.runs() > 0)
                return true;
            // A plan refused while kernels compile is asked for again on the next pass; one
            // already pending is left for the frame to run.
            if (!preview.hasPendingRun())
                preview.plan("length", "keep", 0.5, reason);
            viewport.update();
            return false;
        },
        120000))
        << reason << " / " << preview.lastReason();
    EXPECT_EQ(document->session().lastResult().serial, serial) << "the CPU evaluated nothing";

    const DrawItem* written = nullptr;
    for (const uint32_t id : {1u, 0u, 2u}) {
        const DrawItem& item = viewport.renderer().layerItem(id);
        // The strands layer is recognised by its buffer's size: 1,000 points would need 12,000
        // bytes. Should several layers match, the last one visited wins.
        if (item.positions && uint64_t(item.positions->size()) == result.strands->pointCount() * 12)
            written = &item;
    }
    ASSERT_NE(written, nullptr);
    // The readback happens outside a frame, so the viewport's context is made current around it.
    viewport.makeCurrent();
    const std::vector<float> gpu = readFloats(viewport.rhi(), written->positions.get());
    viewport.doneCurrent();
    const std::vector<float> cpu = pointFloats(*reference->session().lastResult().strands);
    ASSERT_EQ(gpu.size(), cpu.size());
    float worst = 0.0f;
    // Keeps the largest difference of any single coordinate, not a distance between points.
    for (std::size_t i = 0; i < cpu.size(); ++i)
        worst = std::max(worst, std::fabs(gpu[i] - cpu[i]));
    EXPECT_LE(worst, 1e-5f);
    const std::vector<float> before = pointFloats(*result.strands);
    float moved = 0.0f;
    // Guards against an empty success: if the drag changed nothing, a buffer never written would
    // match the reference too. Some coordinate has to move by more than 0.01, a thousand times the
    // tolerance above.
    for (std::size_t i = 0; i < cpu.size(); ++i)
        moved = std::max(moved, std::fabs(before[i] - cpu[i]));
    EXPECT_GT(moved, 0.01f) << "keep 0.5 moves the tips";
    // The preview is declared after the viewport and so destroyed before it; the renderer has to
    // drop its pointer first.
    viewport.renderer().setGpuPreview(nullptr);
}

} // namespace
} // namespace velloran::app
