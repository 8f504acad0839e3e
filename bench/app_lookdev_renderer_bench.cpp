// The look-dev renderer's uploads on OpenGL (llvmpipe under the display Xvfb gives ./run):
// - BM_HairUploadFull: new hair of the same topology, built on the spot and uploaded, one frame
//   up to GPU idle (uploadMs: the build and the recording of the upload); upload_ms is the
//   frame without the build, timed alone as build_ms (the best of three). Beside it
//   BM_HairBareUpload, the machine's limit: one bare QRhi upload of the same point and strand
//   bytes into 4096-wide RGBA32F textures, submitted and finished (goal: the upload part within
//   1.3x of it);
// - BM_HairUploadPartial: 1 % of the strands changed in 20 runs (goal: at most 5 % of a full
//   upload);
// - BM_UploadSurfaces: prepare with a 100k-triangle prop, its first upload (0) and unchanged
//   (1; goal: at most 20 us).
// Counters report the renderer's uploadedStrands and lastUploadPartial.
// The frame, at 640 x 360 with 4 samples under "studio", a head and an eye, N strands x 16
// points (the 1M rows, with VELLORAN_BENCH_MILLION set, run 3 iterations):
// - BM_LookdevFirstFrame: a new renderer's first frame, uploads and maps included;
// - BM_LookdevInteractiveFrame: the camera moves each iteration, so the camera map, point
//   shading and the Gouraud hair run (goal: within 5x of BM_FlatHairFloor);
// - BM_LookdevRefineSample: a stochastic per-fragment sample accumulated;
// - BM_FlatHairFloor, the machine's floor: the same index buffer and point texture drawn once
//   by a flat pipeline into the same scene target;
// - BM_PrepareUnchanged: prepare with nothing changed (goal: at most 50 us).
// On Vulkan (lavapipe), where the compute visibility path runs, the same scene and size:
// - BM_LookdevVisibilityFrame: the camera moves each iteration and the hair is resolved by the
//   visibility kernels (goal: at 1M strands no slower than BM_LookdevRasterFrameVulkan);
// - BM_LookdevRasterFrameVulkan: BM_LookdevInteractiveFrame's raster frame on Vulkan;
// - BM_LookdevVolumeRebuild: a visibility frame that voxelises the hair and rebuilds its
//   volumes.
#include "app/lookdev/HairBuffers.h"
#include "app/lookdev/LookSettings.h"
#include "app/lookdev/Surface.h"
#include "app/lookdev/SurfaceGeometry.h"
#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/lookdev/renderer/LookdevResources.h"
#include "app/lookdev/renderer/lookdevGpu.h"
#include "app/lookdev/renderer/lookdevPipelines.h"
#include "app/render/OffscreenTarget.h"
#include "app/render/OrbitCamera.h"
#include "app/render/createOffscreenRhi.h"
#include "app/render/setDefaultSurfaceFormat.h"
#include "graph/StrandChanges.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVulkanInstance>
#include <QtGui/private/qrhi_p.h>
#include <QtGui/private/qrhivulkan_p.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace velloran::app {
namespace {

constexpr uint64_t pointsPerStrand = 16;
const QSize windowSize(64, 64);

// Made and destroyed by main, while the application lives.
QRhi* sharedRhi = nullptr;

QRhi* benchRhi() { return sharedRhi; }
QRhi* vulkanRhi = nullptr;

// Hanging strands on a grid, the listed ones moved by `shift` along x.
std::shared_ptr<const StrandSet> gridStrands(uint64_t count, const std::vector<uint32_t>& moved,
                                             float shift) {
    auto set = std::make_shared<StrandSet>();
    set->resetUniform(count, pointsPerStrand);
    std::vector<Vec3f>& points = set->mutablePoints();
    const uint64_t side = uint64_t(std::ceil(std::sqrt(double(count))));
    for (uint64_t s = 0; s < count; ++s)
        for (uint64_t p = 0; p < pointsPerStrand; ++p)
            points[s * pointsPerStrand + p] = {float(s % side) * 0.01f, -0.02f * float(p),
                                               float(s / side) * 0.01f};
    for (uint32_t s : moved)
        for (uint64_t p = 0; p < pointsPerStrand; ++p)
            points[s * pointsPerStrand + p].x += shift;
    set->invalidateCaches();
    return set;
}

// 1 % of the strands in 20 evenly spaced runs.
std::vector<uint32_t> onePercentInTwentyRuns(uint64_t count) {
    std::vector<uint32_t> strands;
    const uint64_t run = count / 2000;
    for (uint64_t r = 0; r < 20; ++r)
        for (uint64_t k = 0; k < run; ++k)
            strands.push_back(uint32_t(r * (count / 20) + k));
    return strands;
}

// One frame of prepare into the window target; the seconds it took up to GPU idle.
double prepareFrameSeconds(LookdevRenderer& renderer, OffscreenTarget& window) {
    QElapsedTimer timer;
    timer.start();
    window.render([&](QRhi* rhi, QRhiCommandBuffer* commands,
                      QRhiRenderTarget* target) { renderer.prepare(rhi, commands, target); },
                  false);
    return double(timer.nsecsElapsed()) * 1e-9;
}

void reportUpload(benchmark::State& state, const LookdevRenderer& renderer) {
    state.counters["uploadedStrands"] = double(renderer.uploadedStrands());
    state.counters["lastUploadPartial"] = renderer.lastUploadPartial() ? 1.0 : 0.0;
}

void BM_HairUploadFull(benchmark::State& state) {
    const uint64_t count = uint64_t(state.range(0));
    const auto hair = gridStrands(count, {}, 0.0f);
    LookdevRenderer renderer;
    OffscreenTarget window(windowSize, benchRhi(), 1);
    uint64_t version = 1;
    renderer.setHair(hair, nullptr, version, {});
    prepareFrameSeconds(renderer, window); // makes the targets and the textures
    double buildMs = 1e300;
    for (int k = 0; k < 3; ++k) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(buildHairBuffers(*hair, nullptr));
        buildMs = std::min(buildMs, double(timer.nsecsElapsed()) * 1e-6);
    }
    double frameMs = 0.0;
    double rendererMs = 0.0;
    for (auto _ : state) {
        renderer.setHair(hair, nullptr, ++version, {});
        const double seconds = prepareFrameSeconds(renderer, window);
        state.SetIterationTime(seconds);
        frameMs += seconds * 1e3;
        rendererMs += renderer.uploadMs();
    }
    const double n = double(state.iterations());
    state.counters["build_ms"] = buildMs;
    state.counters["upload_ms"] = frameMs / n - buildMs;
    state.counters["uploadMs"] = rendererMs / n;
    reportUpload(state, renderer);
}
BENCHMARK(BM_HairUploadFull)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_HairBareUpload(benchmark::State& state) {
    const uint64_t count = uint64_t(state.range(0));
    const HairBuffers buffers = buildHairBuffers(*gridStrands(count, {}, 0.0f), nullptr);
    QRhi* rhi = benchRhi();
    OffscreenTarget window(windowSize, rhi, 1);
    const auto rows = [](const HairTexels& texels) {
        return int(texels.size() / hairTextureRowFloats);
    };
    std::unique_ptr<QRhiTexture> points(
        rhi->newTexture(QRhiTexture::RGBA32F, QSize(4096, rows(buffers.pointTexels)), 1, {}));
    std::unique_ptr<QRhiTexture> strands(
        rhi->newTexture(QRhiTexture::RGBA32F, QSize(4096, rows(buffers.strandTexels)), 1, {}));
    if (!points->create() || !strands->create()) {
        state.SkipWithError("no textures");
        return;
    }
    const auto bytes = [](const HairTexels& texels) {
        return QByteArray::fromRawData(reinterpret_cast<const char*>(texels.data()),
                                       qsizetype(texels.size() * sizeof(float)));
    };
    const auto upload = [&](QRhiTexture* texture, const HairTexels& texels,
                            QRhiResourceUpdateBatch* batch) {
        batch->uploadTexture(texture,
                             QRhiTextureUploadDescription(
                                 {0, 0, QRhiTextureSubresourceUploadDescription(bytes(texels))}));
    };
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        window.render(
            [&](QRhi* device, QRhiCommandBuffer* commands, QRhiRenderTarget*) {
                QRhiResourceUpdateBatch* batch = device->nextResourceUpdateBatch();
                upload(points.get(), buffers.pointTexels, batch);
                upload(strands.get(), buffers.strandTexels, batch);
                commands->resourceUpdate(batch);
            },
            false);
        state.SetIterationTime(double(timer.nsecsElapsed()) * 1e-9);
    }
}
BENCHMARK(BM_HairBareUpload)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_HairUploadPartial(benchmark::State& state) {
    const uint64_t count = uint64_t(state.range(0));
    const std::vector<uint32_t> changed = onePercentInTwentyRuns(count);
    // Two hairs that differ in the changed strands, each derived from the other in turn.
    const std::shared_ptr<const StrandSet> hairs[] = {gridStrands(count, {}, 0.0f),
                                                      gridStrands(count, changed, 0.5f)};
    const auto changes = std::make_shared<const StrandChanges>(changed);
    LookdevRenderer renderer;
    OffscreenTarget window(windowSize, benchRhi(), 1);
    uint64_t serial = 1;
    renderer.setHair(hairs[0], nullptr, serial, {serial, 0, nullptr});
    prepareFrameSeconds(renderer, window);
    for (auto _ : state) {
        ++serial;
        renderer.setHair(hairs[serial % 2], nullptr, serial, {serial, serial - 1, changes});
        state.SetIterationTime(prepareFrameSeconds(renderer, window));
    }
    reportUpload(state, renderer);
}
BENCHMARK(BM_HairUploadPartial)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// A prop of 224 x 224 quads: 100,352 triangles.
std::shared_ptr<const Surface> propSurface() {
    constexpr int n = 224;
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> triangles;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            points.push_back({float(i) / n, float(j) / n, 0.1f * std::sin(float(i + j) / 9.0f)});
    const auto at = [](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    auto surface = std::make_shared<Surface>();
    surface->name = "prop";
    surface->mesh = std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
    return surface;
}

void BM_UploadSurfaces(benchmark::State& state) {
    const bool unchanged = state.range(0) != 0;
    const std::shared_ptr<const Surface> prop = propSurface();
    LookdevRenderer renderer;
    OffscreenTarget window(windowSize, benchRhi(), 1);
    renderer.setSurfaces({prop});
    prepareFrameSeconds(renderer, window);
    for (auto _ : state) {
        // A copy is another surface to the renderer: its record is made and uploaded anew.
        if (!unchanged)
            renderer.setSurfaces({std::make_shared<const Surface>(*prop)});
        double seconds = 0.0;
        window.render(
            [&](QRhi* rhi, QRhiCommandBuffer* commands, QRhiRenderTarget* target) {
                QElapsedTimer timer;
                timer.start();
                renderer.prepare(rhi, commands, target);
                seconds = double(timer.nsecsElapsed()) * 1e-9;
            },
            false);
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_UploadSurfaces)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime();

const QSize frameSize(640, 360);
constexpr int frameSamples = 4;

// Strands falling over the upper half of a unit head, 16 points each.
std::shared_ptr<const StrandSet> headStrands(uint64_t count) {
    auto set = std::make_shared<StrandSet>();
    set->resetUniform(count, pointsPerStrand);
    std::vector<Vec3f>& points = set->mutablePoints();
    const uint64_t side = uint64_t(std::ceil(std::sqrt(double(count))));
    for (uint64_t s = 0; s < count; ++s) {
        const float y = 0.2f + 0.75f * float(s / side) / float(side);
        const float phi = 6.2831853f * float(s % side) / float(side);
        const float ring = std::sqrt(1.0f - y * y);
        const Vec3f root{ring * std::cos(phi), y, ring * std::sin(phi)};
        const Vec3f out = normalized(Vec3f{root.x, 0.0f, root.z});
        for (uint64_t p = 0; p < pointsPerStrand; ++p) {
            const float t = float(p) / float(pointsPerStrand - 1);
            points[s * pointsPerStrand + p] =
                (1.01f + 0.08f * t) * normalized(root + Vec3f{0, -1.3f * t, 0} + 0.3f * t * out);
        }
    }
    std::vector<float>& widths = set->widths.mutate(set->arrayMutex);
    std::fill(widths.begin(), widths.end(), 0.003f);
    set->invalidateCaches();
    return set;
}

std::shared_ptr<const Surface> headSurface() {
    constexpr int rings = 24;
    constexpr int around = 48;
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> triangles;
    for (int k = 0; k <= rings; ++k)
        for (int j = 0; j <= around; ++j) {
            const float theta = 3.1415927f * float(k) / rings;
            const float phi = 6.2831853f * float(j) / around;
            points.push_back({std::sin(theta) * std::cos(phi), std::cos(theta),
                              std::sin(theta) * std::sin(phi)});
        }
    const auto at = [](int k, int j) { return k * (around + 1) + j; };
    for (int k = 0; k < rings; ++k)
        for (int j = 0; j < around; ++j) {
            triangles.push_back({at(k, j), at(k, j + 1), at(k + 1, j + 1)});
            triangles.push_back({at(k, j), at(k + 1, j + 1), at(k + 1, j)});
        }
    auto head = std::make_shared<Surface>();
    head->name = "scalp";
    head->mesh = std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
    head->material = surfaceMaterialPreset("skin");
    return head;
}

OrbitCamera headCamera(float yaw) {
    OrbitCamera camera;
    camera.target = {0, -0.05f, 0};
    camera.distance = 3.6f;
    camera.yaw = yaw;
    camera.pitch = 8.0f;
    return camera;
}

// The scene of the frame rows on a renderer drawing at full resolution.
void setHeadScene(LookdevRenderer& renderer, uint64_t strands) {
    LightingSetup lighting = lightingPreset("studio");
    lighting.interactiveQuality = 1;
    renderer.setLighting(lighting);
    renderer.setHair(headStrands(strands), nullptr, 1, {});
    const Surface eye = sphereSurface({0.32f, -0.2f, 0.93f}, normalized(Vec3f{0.3f, 0, 1}),
                                      {0, 1, 0}, 0.13f, surfaceMaterialPreset("eye brown"), 12, 24);
    renderer.setSurfaces({headSurface(), std::make_shared<const Surface>(eye)});
}

// One look-dev frame into the window as the viewport draws it, up to GPU idle; its seconds, or
// a negative value when it did not draw.
double lookdevFrameSeconds(LookdevRenderer& renderer, OffscreenTarget& window,
                           const OrbitCamera& camera) {
    bool drew = false;
    QElapsedTimer timer;
    timer.start();
    window.render(
        [&](QRhi* rhi, QRhiCommandBuffer* commands, QRhiRenderTarget* target) {
            if (!renderer.prepare(rhi, commands, target))
                return;
            const QMatrix4x4 viewProjection =
                renderer.jitter(frameSize) *
                camera.projection(float(frameSize.width()) / float(frameSize.height()),
                                  rhi->clipSpaceCorrMatrix()) *
                camera.view();
            drew = renderer.render(rhi, commands, target, camera, viewProjection, {});
            commands->beginPass(target, Qt::black, {1.0f, 0});
            if (drew)
                renderer.drawResult(commands, QRhiViewport(0, 0, float(frameSize.width()),
                                                           float(frameSize.height())));
            commands->endPass();
        },
        false);
    const double seconds = double(timer.nsecsElapsed()) * 1e-9;
    return drew ? seconds : -1.0;
}

void applyFrameIterations(benchmark::internal::Benchmark* bench) {
    bench->Unit(benchmark::kMillisecond)->UseManualTime();
}

void BM_LookdevFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        LookdevRenderer renderer;
        setHeadScene(renderer, uint64_t(state.range(0)));
        OffscreenTarget window(frameSize, benchRhi(), frameSamples);
        const double seconds = lookdevFrameSeconds(renderer, window, headCamera(25.0f));
        if (seconds < 0.0) {
            state.SkipWithError("the look-dev frame did not draw");
            return;
        }
        state.SetIterationTime(seconds);
        renderer.releaseResources();
    }
}
BENCHMARK(BM_LookdevFirstFrame)->Arg(100000)->Apply(applyFrameIterations);

// A renderer whose first frame is drawn, for the rows that time the following ones.
struct WarmLookdev {
    explicit WarmLookdev(uint64_t strands) : window(frameSize, benchRhi(), frameSamples) {
        setHeadScene(renderer, strands);
        ready = lookdevFrameSeconds(renderer, window, headCamera(25.0f)) >= 0.0;
    }
    LookdevRenderer renderer;
    OffscreenTarget window;
    bool ready = false;
};

void BM_LookdevInteractiveFrame(benchmark::State& state) {
    WarmLookdev warm(uint64_t(state.range(0)));
    if (!warm.ready) {
        state.SkipWithError("the look-dev frame did not draw");
        return;
    }
    float yaw = 25.0f;
    for (auto _ : state) {
        // The host restarts the accumulation on every camera move: sample 0, point-shaded.
        yaw += 1.0f;
        warm.renderer.resetAccumulation();
        state.SetIterationTime(lookdevFrameSeconds(warm.renderer, warm.window, headCamera(yaw)));
    }
    state.counters["drawCalls"] = double(warm.renderer.drawCalls());
}
BENCHMARK(BM_LookdevInteractiveFrame)->Arg(100000)->Apply(applyFrameIterations);

void BM_LookdevRefineSample(benchmark::State& state) {
    WarmLookdev warm(uint64_t(state.range(0)));
    if (!warm.ready) {
        state.SkipWithError("the look-dev frame did not draw");
        return;
    }
    for (auto _ : state) {
        // Samples after the first are stochastic and shaded per fragment.
        if (warm.renderer.sampleIndex() >= 255) {
            state.PauseTiming();
            warm.renderer.resetAccumulation();
            lookdevFrameSeconds(warm.renderer, warm.window, headCamera(25.0f));
            state.ResumeTiming();
        }
        state.SetIterationTime(lookdevFrameSeconds(warm.renderer, warm.window, headCamera(25.0f)));
    }
    state.counters["sampleIndex"] = double(warm.renderer.sampleIndex());
}
BENCHMARK(BM_LookdevRefineSample)->Arg(100000)->Apply(applyFrameIterations);

void BM_FlatHairFloor(benchmark::State& state) {
    WarmLookdev warm(uint64_t(state.range(0)));
    if (!warm.ready) {
        state.SkipWithError("the look-dev frame did not draw");
        return;
    }
    const LookdevResources& set = warm.renderer.resources();
    // The ribbon program with the depth pass's one-line fragment program, into the scene.
    std::unique_ptr<QRhiGraphicsPipeline> flat(benchRhi()->newGraphicsPipeline());
    flat->setShaderStages(
        {{QRhiShaderStage::Vertex, loadLookdevShader(QStringLiteral("hair.vert"))},
         {QRhiShaderStage::Fragment, loadLookdevShader(QStringLiteral("hair_depth.frag"))}});
    flat->setShaderResourceBindings(set.hairDepthBindings[4].get());
    flat->setRenderPassDescriptor(set.scenePass.get());
    flat->setSampleCount(set.sampleCount);
    flat->setTopology(set.hairStrips ? QRhiGraphicsPipeline::TriangleStrip
                                     : QRhiGraphicsPipeline::Triangles);
    flat->setDepthTest(true);
    flat->setDepthWrite(true);
    if (!flat->create()) {
        state.SkipWithError("no flat pipeline");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        warm.window.render(
            [&](QRhi*, QRhiCommandBuffer* commands, QRhiRenderTarget*) {
                commands->beginPass(set.sceneTarget.get(), Qt::black, {1.0f, 0});
                QRhiViewport viewport;
                setViewportSize(set.size, viewport);
                drawHairStrips(*commands, set, flat.get(), set.hairDepthBindings[4].get(),
                               viewport);
                commands->endPass();
            },
            false);
        state.SetIterationTime(double(timer.nsecsElapsed()) * 1e-9);
    }
}
BENCHMARK(BM_FlatHairFloor)->Arg(100000)->Apply(applyFrameIterations);

void BM_PrepareUnchanged(benchmark::State& state) {
    WarmLookdev warm(10000);
    if (!warm.ready) {
        state.SkipWithError("the look-dev frame did not draw");
        return;
    }
    for (auto _ : state) {
        double seconds = 0.0;
        warm.window.render(
            [&](QRhi* rhi, QRhiCommandBuffer* commands, QRhiRenderTarget* target) {
                QElapsedTimer timer;
                timer.start();
                warm.renderer.prepare(rhi, commands, target);
                seconds = double(timer.nsecsElapsed()) * 1e-9;
            },
            false);
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_PrepareUnchanged)->Unit(benchmark::kMicrosecond)->UseManualTime();

// A renderer on Vulkan whose first frame is drawn, on the visibility path or the raster one.
struct WarmVulkanLookdev {
    WarmVulkanLookdev(uint64_t strands, bool visibility)
        : window(frameSize, vulkanRhi, frameSamples) {
        if (!visibility)
            qputenv("VELLORAN_APP_HAIR_PATH", "legacy");
        renderer = std::make_unique<LookdevRenderer>();
        qunsetenv("VELLORAN_APP_HAIR_PATH");
        setHeadScene(*renderer, strands);
        ready = lookdevFrameSeconds(*renderer, window, headCamera(25.0f)) >= 0.0 &&
                renderer->resources().visibilityReady == visibility;
    }
    std::unique_ptr<LookdevRenderer> renderer;
    OffscreenTarget window;
    bool ready = false;
};

void runVulkanFrames(benchmark::State& state, bool visibility, bool rebuildVolumes) {
    if (!vulkanRhi) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    WarmVulkanLookdev warm(uint64_t(state.range(0)), visibility);
    if (!warm.ready) {
        state.SkipWithError("the look-dev frame did not draw on its path");
        return;
    }
    float yaw = 25.0f;
    for (auto _ : state) {
        yaw += 1.0f;
        warm.renderer->resetAccumulation();
        if (rebuildVolumes)
            warm.renderer->invalidateSurfaces();
        state.SetIterationTime(lookdevFrameSeconds(*warm.renderer, warm.window, headCamera(yaw)));
    }
    state.counters["drawCalls"] = double(warm.renderer->drawCalls());
}

void BM_LookdevVisibilityFrame(benchmark::State& state) { runVulkanFrames(state, true, false); }
BENCHMARK(BM_LookdevVisibilityFrame)->Arg(100000)->Apply(applyFrameIterations);

void BM_LookdevRasterFrameVulkan(benchmark::State& state) { runVulkanFrames(state, false, false); }
BENCHMARK(BM_LookdevRasterFrameVulkan)->Arg(100000)->Apply(applyFrameIterations);

void BM_LookdevVolumeRebuild(benchmark::State& state) { runVulkanFrames(state, true, true); }
BENCHMARK(BM_LookdevVolumeRebuild)->Arg(100000)->Apply(applyFrameIterations);

// The 1M-strand rows take minutes a frame on a CPU rasteriser: they run when
// VELLORAN_BENCH_MILLION is set, so that ./run stays short.
const bool millionRowsRegistered = [] {
    if (!std::getenv("VELLORAN_BENCH_MILLION"))
        return false;
    using Frame = void (*)(benchmark::State&);
    const std::pair<const char*, Frame> rows[] = {
        {"BM_LookdevInteractiveFrame", BM_LookdevInteractiveFrame},
        {"BM_LookdevRefineSample", BM_LookdevRefineSample},
        {"BM_FlatHairFloor", BM_FlatHairFloor},
        {"BM_LookdevVisibilityFrame", BM_LookdevVisibilityFrame},
        {"BM_LookdevRasterFrameVulkan", BM_LookdevRasterFrameVulkan},
    };
    for (const auto& [name, frame] : rows)
        benchmark::RegisterBenchmark(name, frame)
            ->Arg(1000000)
            ->Iterations(3)
            ->Apply(applyFrameIterations);
    return true;
}();

} // namespace
} // namespace velloran::app

int main(int argc, char** argv) {
    velloran::app::setDefaultSurfaceFormat();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::unique_ptr<QRhi> rhi = velloran::app::createOffscreenRhi();
    velloran::app::sharedRhi = rhi.get();
    QVulkanInstance instance;
    instance.setExtensions(QRhiVulkanInitParams::preferredInstanceExtensions());
    std::unique_ptr<QRhi> vulkan;
    if (instance.create()) {
        QRhiVulkanInitParams params;
        params.inst = &instance;
        vulkan.reset(QRhi::create(QRhi::Vulkan, &params));
    }
    velloran::app::vulkanRhi = vulkan.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    velloran::app::vulkanRhi = nullptr;
    vulkan.reset();
    velloran::app::sharedRhi = nullptr;
    return 0;
}
