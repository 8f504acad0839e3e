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
#include "app/lookdev/HairBuffers.h"
#include "app/lookdev/Surface.h"
#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/render/OffscreenTarget.h"
#include "app/render/createOffscreenRhi.h"
#include "app/render/setDefaultSurfaceFormat.h"
#include "graph/StrandChanges.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtGui/private/qrhi_p.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace velloran::app {
namespace {

constexpr uint64_t pointsPerStrand = 16;
const QSize windowSize(64, 64);

// Made and destroyed by main, while the application lives.
QRhi* sharedRhi = nullptr;

QRhi* benchRhi() { return sharedRhi; }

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    velloran::app::sharedRhi = nullptr;
    return 0;
}
