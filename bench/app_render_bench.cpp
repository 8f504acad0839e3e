// One viewport frame of 200,000 strand lines of 16 points through the Strands pipeline at
// 1280 x 720 and 4 samples (the sample-mask shader, coverage 0.3), on llvmpipe under the
// display (Xvfb under ./run). Each row times two frames of the same strands in turns, so that
// both see the same load of this shared machine, up to GPU idle:
// - a shown RhiWidget's frame, repaint() with the backing store's flush, beside the frame drawn
//   into an OffscreenTarget (widget_ms, offscreen_ms, ratio; goal <= 1.1x, the copy into the
//   widget being the difference);
// - the offscreen frame on OpenGL (llvmpipe) beside Vulkan (lavapipe), reported (opengl_ms,
//   vulkan_ms, ratio): no packaged library draws hair lines to compare with.
#include "app/render/DrawKind.h"
#include "app/render/OffscreenTarget.h"
#include "app/render/PipelineSet.h"
#include "app/render/RhiWidget.h"
#include "app/render/buildPipelineSet.h"
#include "app/render/createOffscreenRhi.h"
#include "app/render/setDefaultSurfaceFormat.h"
#include "app/render/waitForGpuIdle.h"

#include <QApplication>
#include <QTest>
#include <QVulkanInstance>
#include <QtGui/private/qrhi_p.h>
#include <QtGui/private/qrhivulkan_p.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace velloran::app {
namespace {

// These sizes give 3,200,000 vertices and 200,000 * 15 = 3,000,000 line segments, so 6,000,000
// indices.
constexpr int strandCount = 200000;
constexpr int pointsPerStrand = 16;
constexpr int sampleCount = 4;
const QSize frameSize(1280, 720);

// A uniform number in [0, 1) from two integers.
float hashUnit(uint32_t a, uint32_t b) {
    // Unsigned products wrap modulo 2^32, which the mixing relies on. The last step keeps the top
    // 24 bits, which a float holds exactly, and divides by 2^24, so the largest result is 16777215
    // / 16777216 and 1.0 is never returned.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return float(h >> 8) * (1.0f / 16777216.0f);
}

// Hanging strands over the view in clip space: positions, uv (2 * key + u, width) and the line
// indices, made once.
struct StrandData {
    StrandData() {
        // The exact final sizes are reserved, so the vectors don't reallocate and copy while
        // millions of values are appended.
        positions.reserve(size_t(strandCount) * pointsPerStrand * 3);
        uv.reserve(size_t(strandCount) * pointsPerStrand * 2);
        indices.reserve(size_t(strandCount) * (pointsPerStrand - 1) * 2);
        for (uint32_t s = 0; s < uint32_t(strandCount); ++s) {
            // The second argument of hashUnit() picks an independent number for the same strand: 1
            // to 4 here, 10 and up for the jitter of the points. Roots lie at x in [-0.9, 0.9) and
            // y in [0.3, 0.9).
            float x = hashUnit(s, 1) * 1.8f - 0.9f;
            float y = hashUnit(s, 2) * 0.6f + 0.3f;
            const float z = hashUnit(s, 3) * 0.5f;
            const float drift = (hashUnit(s, 4) - 0.5f) * 0.02f;
            for (uint32_t p = 0; p < uint32_t(pointsPerStrand); ++p) {
                // The first point has no predecessor, so a strand of 16 points gives 15 separate
                // index pairs and no line joins two strands. Strand 1 starts with the pair 16, 17.
                if (p > 0)
                    indices.insert(indices.end(),
                                   {s * pointsPerStrand + p - 1, s * pointsPerStrand + p});
                positions.insert(positions.end(), {x, y, z});
                const float u = float(p) / float(pointsPerStrand - 1);
                // The key wraps at 1024, which keeps the sum at or below 2047, where a float still
                // has fine steps left for u. The factor 2 keeps a tip apart from the next key's
                // root: key 3 spans 6 to 7 and key 4 starts at 8.
                uv.insert(uv.end(), {2.0f * float(s % 1024) + u, 0.3f});
                // The step is taken after the point is stored, so the root stays at its hashed
                // place. After 15 steps the tip hangs 0.75 below the root.
                x += drift + (hashUnit(s, 10 + p) - 0.5f) * 0.01f;
                y -= 0.05f;
            }
        }
    }
    std::vector<float> positions;
    std::vector<float> uv;
    std::vector<uint32_t> indices;
};

// Built on the first call and shared by each StrandFrame, so all targets draw identical strands.
// The first call comes from prepare(), outside the timed loops.
const StrandData& strandData() {
    static const StrandData data;
    return data;
}

// The strands' GPU objects on one QRhi, for one render pass, and the commands of their frame.
class StrandFrame {
public:
    // Creates the pipelines and buffers and queues their contents in one update batch; nothing
    // reaches the GPU until the first record() submits it. The pipelines are built for this pass
    // and sampleCount, so record() needs a target compatible with both.
    void prepare(QRhi* rhi, QRhiRenderPassDescriptor* pass) {
        rhi_ = rhi;
        buildPipelineSet(rhi, pass, sampleCount, set_);
        const StrandData& data = strandData();
        positions_ = staticBuffer(QRhiBuffer::VertexBuffer, data.positions.data(),
                                  data.positions.size() * sizeof(float));
        uv_ =
            staticBuffer(QRhiBuffer::VertexBuffer, data.uv.data(), data.uv.size() * sizeof(float));
        indices_ = staticBuffer(QRhiBuffer::IndexBuffer, data.indices.data(),
                                data.indices.size() * sizeof(uint32_t));
        // 160 bytes are the 40 floats of block below: 16 for the matrix, then 24 more. The three
        // sizes must change together.
        uniforms_.reset(rhi->newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::UniformBuffer, 160));
        uniforms_->create();
        bindings_.reset(rhi->newShaderResourceBindings());
        bindings_->setBindings({QRhiShaderResourceBinding::uniformBuffer(
            0, QRhiShaderResourceBinding::VertexStage | QRhiShaderResourceBinding::FragmentStage,
            uniforms_.get())});
        bindings_->create();
        // mvp: the back end's correction; white at full opacity; coverage 0.3 of a pixel.
        float block[40] = {};
        // Back ends differ in the direction of y and in depth range. The strands are already in
        // clip space, so this correction is the whole matrix, and it makes OpenGL and Vulkan show
        // the same picture. constData() is column by column.
        const QMatrix4x4 correction = rhi->clipSpaceCorrMatrix();
        std::copy(correction.constData(), correction.constData() + 16, block);
        // These follow the matrix, so entry i lands at float 16 + i of the block: the frame width
        // is float 32, at byte 128. The size written is frameSize, whereas the viewport in
        // record() follows the target.
        const float rest[24] = {1,
                                1,
                                1,
                                1,
                                0,
                                0,
                                0,
                                8,
                                0,
                                0,
                                10,
                                1,
                                0,
                                0,
                                1,
                                1,
                                float(frameSize.width()),
                                float(frameSize.height()),
                                1,
                                1,
                                1,
                                float(sampleCount),
                                0,
                                0};
        std::copy(rest, rest + 24, block + 16);
        uploads()->updateDynamicBuffer(uniforms_.get(), 0, sizeof(block), block);
    }

    bool ready() const { return set_.pipeline(DrawKind::Strands) != nullptr; }

    // Needs an earlier prepare() that left ready() true, since the pipeline is bound without a
    // check.
    void record(QRhiCommandBuffer* commands, QRhiRenderTarget* target) {
        commands->beginPass(target, QColor(0, 0, 0, 0), {1.0f, 0}, uploads_);
        // beginPass() submits the batch and hands it back to the QRhi's pool, so the pointer must
        // not be used again. Later frames pass null and upload nothing, which is why an untimed
        // first frame takes the upload cost out of the measurement.
        uploads_ = nullptr;
        commands->setGraphicsPipeline(set_.pipeline(DrawKind::Strands));
        const QSize size = target->pixelSize();
        commands->setViewport(QRhiViewport(0, 0, size.width(), size.height()));
        commands->setShaderResources(bindings_.get());
        // The order is the binding number the pipeline reads from: 0 for positions, 1 for uv.
        const QRhiCommandBuffer::VertexInput inputs[] = {{positions_.get(), 0}, {uv_.get(), 0}};
        // The highest index is 3,199,999, far beyond 16 bits.
        commands->setVertexInput(0, 2, inputs, indices_.get(), 0, QRhiCommandBuffer::IndexUInt32);
        commands->drawIndexed(quint32(strandData().indices.size()));
        commands->endPass();
    }

private:
    // Takes a batch from the pool on first use, so that everything prepare() queues shares it.
    QRhiResourceUpdateBatch* uploads() {
        if (!uploads_)
            uploads_ = rhi_->nextResourceUpdateBatch();
        return uploads_;
    }
    // The upload has no size argument and covers the whole buffer, so data must hold at least the
    // given bytes. The queued upload refers to the returned buffer, which must therefore live
    // until the batch is submitted.
    std::unique_ptr<QRhiBuffer> staticBuffer(QRhiBuffer::UsageFlag usage, const void* data,
                                             size_t bytes) {
        std::unique_ptr<QRhiBuffer> buffer(
            rhi_->newBuffer(QRhiBuffer::Immutable, usage, int(bytes)));
        buffer->create();
        uploads()->uploadStaticBuffer(buffer.get(), data);
        return buffer;
    }

    QRhi* rhi_ = nullptr;
    PipelineSet set_;
    std::unique_ptr<QRhiBuffer> positions_;
    std::unique_ptr<QRhiBuffer> uv_;
    std::unique_ptr<QRhiBuffer> indices_;
    std::unique_ptr<QRhiBuffer> uniforms_;
    std::unique_ptr<QRhiShaderResourceBindings> bindings_;
    // Owned by the QRhi's pool; set between prepare() and the next record(), otherwise null.
    QRhiResourceUpdateBatch* uploads_ = nullptr;
};

class StrandWidget : public RhiWidget {
public:
    // Public so that the benchmark can poll ready() while the widget starts up.
    StrandFrame frame;

protected:
    void initialize(QRhiCommandBuffer*) override {
        frame.prepare(rhi(), renderTarget()->renderPassDescriptor());
    }
    void render(QRhiCommandBuffer* commands) override { frame.record(commands, renderTarget()); }
};

// An offscreen target with the strands prepared for it.
struct OffscreenStrands {
    // The parameter may be null, so the frame is prepared with the QRhi the target reports.
    // Without a render target prepare() is skipped and ready() returns false.
    explicit OffscreenStrands(QRhi* rhi) : target(frameSize, rhi, sampleCount) {
        if (target.renderTarget())
            frame.prepare(target.rhi(), target.renderPass());
    }
    bool ready() const { return target.renderTarget() && frame.ready(); }
    // One frame up to GPU idle.
    bool draw() {
        return target
                   .render(
                       [this](QRhi*, QRhiCommandBuffer* commands, QRhiRenderTarget* renderTarget) {
                           frame.record(commands, renderTarget);
                       },
                       false)
                   .frames == 1;
    }
    // Declared before frame, so that the frame's GPU objects are destroyed while the target still
    // exists.
    OffscreenTarget target;
    StrandFrame frame;
};

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_StrandFrame_WidgetBesideOffscreen(benchmark::State& state) {
    StrandWidget widget;
    widget.setSampleCount(sampleCount);
    // Widget sizes are in device-independent pixels. At a ratio of 2 the widget is 640 x 360,
    // which is again 1280 x 720 real pixels, as many as offscreen.
    widget.resize(frameSize / widget.devicePixelRatio());
    widget.show();
    // Exposure alone isn't enough: the pipeline exists only after initialize() has run, so events
    // are processed for up to ten seconds until it does.
    if (!QTest::qWaitForWindowExposed(&widget) ||
        !QTest::qWaitFor([&] { return widget.frame.ready(); }, 10000)) {
        state.SkipWithError("no shown OpenGL widget drawing strands (is there a display?)");
        return;
    }
    OffscreenStrands offscreen(nullptr);
    // Another back end would make the ratio compare graphics APIs instead of the cost of showing a
    // frame.
    if (!offscreen.ready() || offscreen.target.rhi()->backend() != QRhi::OpenGLES2) {
        state.SkipWithError("no OpenGL offscreen target drawing strands");
        return;
    }
    // repaint() paints at once, where update() would only post an event. The wait for the GPU
    // needs the widget's context current; without the wait, unfinished widget work would be
    // charged to the offscreen frame that follows.
    const auto widgetFrame = [&] {
        widget.repaint();
        widget.makeCurrent();
        waitForGpuIdle(widget.rhi());
        widget.doneCurrent();
    };
    widgetFrame(); // uploads the strands
    offscreen.draw();
    Clock::duration shown{};
    Clock::duration drawn{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        widgetFrame();
        // One reading ends the first span and starts the second, so no time falls between the two.
        const Clock::time_point middle = Clock::now();
        if (!offscreen.draw())
            state.SkipWithError("an offscreen frame failed");
        const Clock::time_point end = Clock::now();
        shown += middle - start;
        drawn += end - middle;
    }
    const double frames = double(state.iterations());
    state.counters["widget_ms"] = milliseconds(shown) / frames;
    state.counters["offscreen_ms"] = milliseconds(drawn) / frames;
    // A ratio of summed times, not a mean of ratios: 220 ms shown against 200 ms drawn gives 1.1.
    state.counters["ratio"] = double(shown.count()) / double(drawn.count());
}
// Real time is used because rendering on other threads is missing from the main thread's CPU time.
// The row's own time covers both frames of an iteration; the counters separate them.
BENCHMARK(BM_StrandFrame_WidgetBesideOffscreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StrandFrame_OpenGlBesideVulkan(benchmark::State& state) {
    // Declared before the QRhi and the targets that depend on it, so it is destroyed last.
    QVulkanInstance instance;
    instance.setExtensions(QRhiVulkanInitParams::preferredInstanceExtensions());
    QRhiVulkanInitParams params;
    params.inst = &instance;
    std::unique_ptr<QRhi> vulkanRhi(instance.create() ? QRhi::create(QRhi::Vulkan, &params)
                                                      : nullptr);
    if (!vulkanRhi) {
        state.SkipWithError("no Vulkan QRhi");
        return;
    }
    OffscreenStrands opengl(nullptr);
    // This QRhi stays owned by vulkanRhi, which is declared earlier and so outlives the target
    // drawing with it.
    OffscreenStrands vulkan(vulkanRhi.get());
    if (!opengl.ready() || opengl.target.rhi()->backend() != QRhi::OpenGLES2 || !vulkan.ready()) {
        state.SkipWithError("no offscreen target drawing strands");
        return;
    }
    opengl.draw(); // uploads the strands
    vulkan.draw();
    Clock::duration onOpenGl{};
    Clock::duration onVulkan{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        // Both results are kept and tested after the last clock reading, outside the measured
        // spans.
        const bool drewOpenGl = opengl.draw();
        const Clock::time_point middle = Clock::now();
        const bool drewVulkan = vulkan.draw();
        const Clock::time_point end = Clock::now();
        if (!drewOpenGl || !drewVulkan)
            state.SkipWithError("an offscreen frame failed");
        onOpenGl += middle - start;
        onVulkan += end - middle;
    }
    const double frames = double(state.iterations());
    state.counters["opengl_ms"] = milliseconds(onOpenGl) / frames;
    state.counters["vulkan_ms"] = milliseconds(onVulkan) / frames;
    // Above 1 means that OpenGL took longer.
    state.counters["ratio"] = double(onOpenGl.count()) / double(onVulkan.count());
}
BENCHMARK(BM_StrandFrame_OpenGlBesideVulkan)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace velloran::app

int main(int argc, char** argv) {
    // Removes the benchmark library's own flags from argv. Whatever is left is rejected below,
    // before QApplication sees it, so Qt's command line options aren't accepted either.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Comes before QApplication because Qt applies the default format to contexts as it creates
    // them, which can begin with the application object.
    velloran::app::setDefaultSurfaceFormat();
    QApplication application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
