// The viewport renderer on a groom of 1,000,000 lit strands of 16 points (widths, "clumpId"
// clumps of 64 and 16) at 1280 x 720 and 4 samples, on llvmpipe under the display (Xvfb under
// ./run); the frames also on Vulkan (lavapipe), reported side by side (Arg 0 OpenGL, 1 Vulkan): no
// packaged library draws hair lines to compare with.
// - BM_FrameFirst: a new renderer's first frame, pipelines and the full upload included.
// - BM_FrameNearBesideFar: frames of the groom filling the view with every strand drawn, in
//   turns with frames from 8 units away through the level of detail, where the small clumps
//   are clump lines and the large ones thinned (near_ms, far_ms; goal far <= 25 % of near).
// - BM_UploadFull: a whole strand upload (positions, frames, uv, indices) into the buffers made
//   already, recorded, submitted and done, in turns with a parallel memcpy of the same bytes at the
//   same thread count (vsMemcpy; goal <= 3x).
// - BM_UploadPartial1Percent: the upload after a brush moved 1 % of the strands (a disc of
//   roots), beside whole uploads of the same set (vsFull; goal <= 0.05).
// The brush session on one thread (the user-interface thread's work), no GPU, on a groom of a
// 100,352-triangle grid scalp and 10,000 guides of 16 points seen at 1280 x 720; no outside
// library does this, the goals are the pointer-event budget:
// - BM_BrushHover: BrushSession::hover per pointer move with topology symmetry, the seam
//   cached, in turns with BrushTool::hover alone at the same points (the floor):
//   overlay_ms, the overlay's own share, goal under 0.5 ms; seamRebuild_ms, one hover whose
//   seam key changed, reported.
// - BM_BrushSelectLasso: BrushSession::select by a 64-point lasso over the guides (goal under
//   5 ms), without symmetry (Arg 0) and with topology symmetry adding the partners (Arg 1).
// A shown app::Viewport at 1280 x 720 on a document of the sample grooms' chain, Interpolate ->
// Clump -> Curl -> Noise, 16 points:
// - BM_DragRefresh: one refresh of a drag with the GPU preview off (setParam without commit,
//   evaluateFrame re-evaluating the changed chain, makeDisplayInputs, DisplayBuilder::build),
//   beside the full evaluation of the same graph (vsFull; goals at 8 threads: >= 30 refreshes/s
//   at 100,000 strands, >= 5/s at 1,000,000, vsFull <= 0.25), with the next frame's upload and
//   draw (upload_ms, frameCpu_ms). Args: strands, threads, the drag (0 Clump "strength", 1 Noise
//   "amplitude").
// - BM_SampleDrag: the same refresh on the sample groom's whole graph (hosts/app/samples, its
//   scatter density raised to 99,951 strands (Arg 0) or 999,567 (Arg 1)), the drag as above
//   (Arg 2), 16-point strands as the sample has them, every strand evaluated: refresh_ms (goals
//   at 100k: Clump <= 50, Noise <= 33; at 1M: <= 300, <= 200) with each node's share
//   (<node>_ms, those over 1 ms) and the display build (display_ms).
// - BM_SampleDab: the same groom under the interactive benchmark's comb stroke over the crown
//   (a 200-pixel brush at 1280 x 720, the view framing the groom), each dab's evaluation at the
//   brush's sculpt density (dab_ms; goals at 100k: <= 30, at 1M: <= 100, at 7 threads) with each
//   node's share; also at 1 and 3 threads for machines with fewer cores (Args: size, threads).
// - BM_GpuPreviewDrag: the same drags at 100,000 strands through the GPU preview: plan, repaint,
//   the preview's run and the frame, in frames/s, with the engine's GPU times, its input
//   preparation (prepare_ms) and the preview's CPU side (run_ms). llvmpipe rasterises on the
//   same cores: reported, not gated (1,000,000 x 16 points pass its 128 MiB storage binding).
// - BM_FrameUnchanged: a frame of 1,000,000 strands with nothing changed (frameCpu_ms, goal
//   under 1 ms: uniforms only, nothing uploaded).
// The planner's headers name a member `slots`, which Qt's keyword macro would erase: they come
// before any Qt header.
#include "gpu/LookEngine.h"
#include "interpolateChainGroom.h"

#include "app/document/GroomDocument.h"
#include "app/render/OffscreenTarget.h"
#include "app/render/OrbitCamera.h"
#include "app/strokes/BrushSession.h"
#include "app/viewport/DrawItem.h"
#include "app/viewport/GpuLookPreview.h"
#include "app/viewport/GroomRenderer.h"
#include "app/viewport/StrandDraw.h"
#include "app/viewport/Viewport.h"
#include "app/viewport/setBrushView.h"
#include "display/DisplayBuilder.h"
#include "display/DisplayFrame.h"
#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "display/DisplaySettings.h"
#include "display/StrandLines.h"
#include "file/GroomFile.h"
#include "graph/StrandChanges.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include "ThreadScope.h"

#include <QApplication>
#include <QTest>
#include <QVulkanInstance>
#include <QtGui/private/qrhi_p.h>
#include <QtGui/private/qrhivulkan_p.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace velloran::app {
namespace {

constexpr uint32_t rootsPerRow = 1000; // 1,000 x 1,000 roots, 0.002 apart
constexpr uint32_t pointsPerStrand = 16;
// Clumps of 8 x 8 neighbouring strands in the back half of the rows, 4 x 4 in the front half,
// so that from far away the small ones become clump lines first.
constexpr uint32_t largeClumpSide = 8;
constexpr uint32_t smallClumpSide = 4;
constexpr int sampleCount = 4;
const QSize frameSize(1280, 720);

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A uniform number in [0, 1) from two integers.
float hashUnit(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return float(h >> 8) * (1.0f / 16777216.0f);
}

// Root s of the 2 x 2 patch in the y = 0 plane, rows of rootsPerRow, jittered: x and z.
std::pair<float, float> rootOf(uint64_t s) {
    const uint32_t row = uint32_t(s / rootsPerRow);
    const uint32_t column = uint32_t(s % rootsPerRow);
    return {-1.0f + 0.002f * (float(column) + hashUnit(uint32_t(s), 1)),
            -1.0f + 0.002f * (float(row) + hashUnit(uint32_t(s), 2))};
}

// The roots a brush disc covers: 1 % of the patch.
bool inBrushDisc(uint64_t s) {
    const auto [x, z] = rootOf(s);
    const float dx = x - 0.3f;
    const float dz = z + 0.2f;
    return dx * dx + dz * dz < 0.04f / 3.1415927f;
}

// Strands rising 0.25 from the patch, bending away from its centre, tapering; those of the
// brush disc lifted by `lift` at the tip.
std::shared_ptr<const StrandSet> groomStrands(float lift) {
    const uint64_t strands = uint64_t(rootsPerRow) * rootsPerRow;
    auto set = std::make_shared<StrandSet>();
    set->resetUniform(strands, pointsPerStrand,
                      StrandSet::keepPointsUninitialised | StrandSet::keepWidthsUninitialised);
    std::vector<Vec3f>& points = set->mutablePoints();
    std::vector<float>& widths = set->widths.mutate(set->arrayMutex);
    std::vector<uint64_t>& ids = set->ids.mutate(set->arrayMutex);
    std::vector<float>& clumps = set->addStrandChannel("clumpId", 0.0f);
    parallelFor(
        0, strands,
        [&](std::size_t s) {
            const auto [x, z] = rootOf(s);
            const float raise = inBrushDisc(s) ? lift : 0.0f;
            const uint64_t row = s / rootsPerRow;
            const uint64_t column = s % rootsPerRow;
            ids[s] = 1 + s;
            const bool large = row < rootsPerRow / 2;
            const uint64_t side = large ? largeClumpSide : smallClumpSide;
            clumps[s] =
                float((large ? 0 : 1 << 20) + (row / side) * (rootsPerRow / side) + column / side);
            for (uint32_t p = 0; p < pointsPerStrand; ++p) {
                const float t = float(p) / float(pointsPerStrand - 1);
                const float spread = 1.0f + 0.3f * t * t;
                points[s * pointsPerStrand + p] = {x * spread, (0.25f + raise) * t, z * spread};
                widths[s * pointsPerStrand + p] = 0.0015f * (1.0f - 0.7f * t);
            }
        },
        4096);
    set->invalidateCaches();
    return set;
}

std::shared_ptr<const DisplayGeometry> litLines(std::shared_ptr<const StrandSet> strands) {
    auto geometry = std::make_shared<DisplayGeometry>();
    geometry->lines =
        std::make_shared<const StrandLines>(std::move(strands), nullptr, true, nullptr);
    geometry->texCoordSize = 2;
    return geometry;
}

// The groom's strands as the lit lines of layer 1, at rest and after the brush lifted its disc.
struct Groom {
    Groom() : atRest(litLines(groomStrands(0.0f))), moved(litLines(groomStrands(0.05f))) {
        std::vector<uint32_t> disc;
        for (uint64_t s = 0; s < uint64_t(rootsPerRow) * rootsPerRow; ++s)
            if (inBrushDisc(s))
                disc.push_back(uint32_t(s));
        brushed = std::make_shared<const StrandChanges>(std::move(disc));
    }

    DisplayFrame frame() const {
        DisplayFrame frame;
        DisplayLayer& layer = frame.layers[1];
        layer.id = 1;
        layer.hasContent = true;
        layer.geometry = atRest;
        layer.geometryChanged = true;
        layer.color = {0.62f, 0.45f, 0.28f, 1.0f};
        return frame;
    }
    // The bytes a whole upload writes: positions, normals, tangents, uv pairs, line indices.
    uint64_t uploadBytes() const {
        const uint64_t points = atRest->lines->strands->pointCount();
        return points * (12 + 12 + 12 + 8) + 4 * atRest->lines->indexCount;
    }

    std::shared_ptr<const DisplayGeometry> atRest;
    std::shared_ptr<const DisplayGeometry> moved;
    std::shared_ptr<const StrandChanges> brushed;
};

const Groom& sharedGroom() {
    static const Groom made;
    return made;
}

OrbitCamera cameraAt(float distance) {
    OrbitCamera camera;
    camera.target = {0, 0.12f, 0};
    camera.distance = distance;
    camera.yaw = 20.0f;
    camera.pitch = 30.0f;
    return camera;
}

// The device of a row: OpenGL made by the target, or Vulkan on an instance of its own.
struct Device {
    explicit Device(int64_t backend) {
        if (backend == 0)
            return;
        instance = std::make_unique<QVulkanInstance>();
        instance->setExtensions(QRhiVulkanInitParams::preferredInstanceExtensions());
        if (!instance->create())
            return;
        QRhiVulkanInitParams params;
        params.inst = instance.get();
        vulkan.reset(QRhi::create(QRhi::Vulkan, &params));
    }
    bool wantsVulkan() const { return instance != nullptr; }
    std::unique_ptr<QVulkanInstance> instance;
    std::unique_ptr<QRhi> vulkan; // destroyed before its instance
};

// The offscreen target the rows draw into, on the row's device.
struct GroomView {
    explicit GroomView(QRhi* rhi) : target(frameSize, rhi, sampleCount) {}
    bool ready() const { return target.renderTarget() != nullptr; }
    bool draw(GroomRenderer& renderer, const OrbitCamera& camera) {
        return target.render(renderer, camera, false).frames == 1;
    }
    OffscreenTarget target;
};

void label(benchmark::State& state, const GroomView& view) {
    state.SetLabel(view.target.rhi()->backendName());
}

void BM_FrameFirst(benchmark::State& state) {
    const Groom& groom = sharedGroom();
    const Device device(state.range(0));
    GroomView view(device.vulkan.get());
    if (!view.ready() || (device.wantsVulkan() && !device.vulkan)) {
        state.SkipWithError("no offscreen target");
        return;
    }
    label(state, view);
    Clock::duration spent{};
    for (auto _ : state) {
        GroomRenderer renderer;
        renderer.setDisplayFrame(groom.frame());
        const Clock::time_point start = Clock::now();
        if (!view.draw(renderer, cameraAt(2.5f)))
            state.SkipWithError("a frame failed");
        spent += Clock::now() - start;
        renderer.releaseResources();
    }
    state.counters["frame_ms"] = milliseconds(spent) / double(state.iterations());
}
BENCHMARK(BM_FrameFirst)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameNearBesideFar(benchmark::State& state) {
    const Groom& groom = sharedGroom();
    const Device device(state.range(0));
    GroomView view(device.vulkan.get());
    if (!view.ready() || (device.wantsVulkan() && !device.vulkan)) {
        state.SkipWithError("no offscreen target");
        return;
    }
    label(state, view);
    // Near: every strand drawn. Far: the same strands through the level of detail.
    GroomRenderer renderer;
    renderer.setDisplayFrame(groom.frame());
    const OrbitCamera nearCamera = cameraAt(2.5f);
    const OrbitCamera farCamera = cameraAt(8.0f);
    const auto drawNear = [&] {
        renderer.clumpLod = false;
        return view.draw(renderer, nearCamera);
    };
    const auto drawFar = [&] {
        renderer.clumpLod = true;
        return view.draw(renderer, farCamera);
    };
    if (!drawNear() || !drawFar() || renderer.strandDraw().replacedItem == nullptr) {
        state.SkipWithError("the far frame does not draw through the level of detail");
        return;
    }
    Clock::duration nearSpent{};
    Clock::duration farSpent{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const bool drewNear = drawNear();
        const Clock::time_point middle = Clock::now();
        const bool drewFar = drawFar();
        const Clock::time_point end = Clock::now();
        if (!drewNear || !drewFar)
            state.SkipWithError("a frame failed");
        nearSpent += middle - start;
        farSpent += end - middle;
    }
    const LodSelection& selection = renderer.strandDraw().lod.selection();
    const double frames = double(state.iterations());
    state.counters["near_ms"] = milliseconds(nearSpent) / frames;
    state.counters["far_ms"] = milliseconds(farSpent) / frames;
    state.counters["far_vs_near"] = double(farSpent.count()) / double(nearSpent.count());
    state.counters["far_strands"] =
        double(selection.drawnStrands) / double(std::max<uint64_t>(selection.sourceStrands, 1));
    state.counters["clump_lines"] = double(selection.clumpLines.size());
    renderer.releaseResources();
}
BENCHMARK(BM_FrameNearBesideFar)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Uploads recorded straight into an item of the renderer's, then submitted and waited for.
struct UploadBench {
    bool ready() const { return target.rhi() != nullptr; }
    // Records the item's pending upload and runs it to completion.
    void upload(DrawItem& item) {
        QRhi* device = target.rhi();
        QRhiResourceUpdateBatch* batch = device->nextResourceUpdateBatch();
        renderer.uploadGeometry(device, batch, item);
        QRhiCommandBuffer* commands = nullptr;
        device->beginOffscreenFrame(&commands);
        commands->resourceUpdate(batch);
        device->endOffscreenFrame();
        device->finish();
    }
    // Into the buffers the item holds, as after a preview wrote them: every stream again.
    void uploadWhole(DrawItem& item, const std::shared_ptr<const DisplayGeometry>& geometry) {
        item.linesUploaded = false;
        item.pendingGeometry = geometry;
        item.pendingChanges.reset();
        upload(item);
    }

    OffscreenTarget target{QSize(64, 64), nullptr, 1}; // its own OpenGL device
    GroomRenderer renderer;
};

// The same bytes copied in parallel chunks, into memory already written once.
struct ParallelCopy {
    explicit ParallelCopy(uint64_t bytes) : from(bytes, 1), to(bytes, 0) {}
    void run() {
        constexpr uint64_t chunk = uint64_t(1) << 22;
        const uint64_t chunks = (from.size() + chunk - 1) / chunk;
        parallelFor(0, chunks, [&](std::size_t c) {
            const uint64_t first = c * chunk;
            std::memcpy(to.data() + first, from.data() + first,
                        std::min<uint64_t>(chunk, from.size() - first));
        });
        benchmark::DoNotOptimize(to.data());
    }
    std::vector<unsigned char> from;
    std::vector<unsigned char> to;
};

void BM_UploadFull(benchmark::State& state) {
    const Groom& groom = sharedGroom();
    UploadBench bench;
    if (!bench.ready()) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    state.SetLabel(bench.target.rhi()->backendName());
    DrawItem item;
    item.kind = GroomRenderer::drawKindFor(*groom.atRest, false);
    ParallelCopy copy(groom.uploadBytes());
    bench.uploadWhole(item, groom.atRest);
    copy.run();
    Clock::duration uploading{};
    Clock::duration copying{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        bench.uploadWhole(item, groom.atRest);
        const Clock::time_point middle = Clock::now();
        copy.run();
        const Clock::time_point end = Clock::now();
        uploading += middle - start;
        copying += end - middle;
    }
    if (bench.renderer.lastUploadPartial() || !item.indices)
        state.SkipWithError("the upload was not whole");
    const double runs = double(state.iterations());
    state.counters["upload_ms"] = milliseconds(uploading) / runs;
    state.counters["memcpy_ms"] = milliseconds(copying) / runs;
    state.counters["vsMemcpy"] = double(uploading.count()) / double(copying.count());
    state.counters["MB"] = double(groom.uploadBytes()) / 1e6;
    item.releaseGpu();
}
BENCHMARK(BM_UploadFull)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UploadPartial1Percent(benchmark::State& state) {
    const Groom& groom = sharedGroom();
    UploadBench bench;
    if (!bench.ready()) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    state.SetLabel(bench.target.rhi()->backendName());
    DrawItem item;
    item.kind = GroomRenderer::drawKindFor(*groom.atRest, false);
    bench.uploadWhole(item, groom.atRest);
    bool moved = false;
    Clock::duration partial{};
    for (auto _ : state) {
        moved = !moved;
        item.pendingGeometry = moved ? groom.moved : groom.atRest;
        item.pendingChanges = groom.brushed;
        const Clock::time_point start = Clock::now();
        bench.upload(item);
        partial += Clock::now() - start;
        if (!bench.renderer.lastUploadPartial())
            state.SkipWithError("the upload was not partial");
    }
    Clock::duration whole{};
    constexpr int wholeRuns = 3;
    for (int run = 0; run < wholeRuns; ++run) {
        const Clock::time_point start = Clock::now();
        bench.uploadWhole(item, groom.atRest);
        whole += Clock::now() - start;
    }
    const double partialMs = milliseconds(partial) / double(state.iterations());
    const double wholeMs = milliseconds(whole) / wholeRuns;
    state.counters["partial_ms"] = partialMs;
    state.counters["full_ms"] = wholeMs;
    state.counters["vsFull"] = partialMs / wholeMs;
    state.counters["strands"] = double(groom.brushed->strands.size());
    item.releaseGpu();
}
BENCHMARK(BM_UploadPartial1Percent)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int brushScalpCells = 224; // 2 x 224^2 = 100,352 triangles
constexpr int brushGuideSide = 100;  // 10,000 guides
constexpr uint32_t brushGuidePoints = 16;
const QSize brushView(1280, 720);

// The grid from (-1, 0, -1) to (1, 0, 1), mirror-symmetric across x = 0.
std::shared_ptr<ScalpMesh> brushScalp() {
    std::vector<Vec3f> points;
    const float step = 2.0f / float(brushScalpCells);
    for (int r = 0; r <= brushScalpCells; ++r)
        for (int c = 0; c <= brushScalpCells; ++c)
            points.push_back({-1.0f + step * float(c), 0.0f, -1.0f + step * float(r)});
    std::vector<ScalpMesh::Triangle> triangles;
    const int row = brushScalpCells + 1;
    for (int r = 0; r < brushScalpCells; ++r)
        for (int c = 0; c < brushScalpCells; ++c) {
            const int a = r * row + c;
            triangles.push_back({a, a + row, a + row + 1});
            triangles.push_back({a, a + row + 1, a + 1});
        }
    return std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
}

// Guides standing 0.3 up on a 100 x 100 grid over the scalp, leaning a little.
std::unique_ptr<GroomDocument> brushGroom() {
    GuideHierarchy guides;
    const uint32_t group = guides.addGroup("primary", 0);
    for (int r = 0; r < brushGuideSide; ++r)
        for (int c = 0; c < brushGuideSide; ++c) {
            const float x = -0.99f + 1.98f * (float(c) + 0.5f) / float(brushGuideSide);
            const float z = -0.99f + 1.98f * (float(r) + 0.5f) / float(brushGuideSide);
            std::vector<Vec3f> points;
            for (uint32_t p = 0; p < brushGuidePoints; ++p) {
                const float t = float(p) / float(brushGuidePoints - 1);
                points.push_back({x + 0.02f * t * t, 0.3f * t, z});
            }
            guides.addGuide(group, std::move(points), {});
        }
    GroomFile file;
    file.scalp = brushScalp();
    file.hierarchy = writeGuideHierarchy(guides);
    return std::make_unique<GroomDocument>(std::move(file), "brush.groom");
}

OrbitCamera brushCamera() {
    OrbitCamera camera;
    camera.distance = 3.2f;
    camera.yaw = 0.0f;
    camera.pitch = 55.0f;
    return camera;
}

// A session on the groom with topology symmetry, its view set and the seam built.
struct BrushBench {
    BrushBench() {
        session.setDocument(document.get());
        setBrushView(session, brushCamera(), brushView.width(), brushView.height());
        session.tool.settings.brush.topologySymmetry = true;
        session.hover(pointer(0));
    }
    // Pointer moves of a few pixels around the view's centre.
    static QPointF pointer(int64_t i) {
        const double a = 0.05 * double(i % 628);
        return {640.0 + 120.0 * std::cos(a), 360.0 + 80.0 * std::sin(a)};
    }

    std::unique_ptr<GroomDocument> document = brushGroom();
    BrushSession session;
};

void BM_BrushHover(benchmark::State& state) {
    bench::ThreadScope threads(1);
    BrushBench bench;
    BrushSession& session = bench.session;
    double sessionSeconds = 0.0;
    double toolSeconds = 0.0;
    int64_t i = 0;
    for (auto _ : state) {
        const QPointF p = BrushBench::pointer(++i);
        const auto start = Clock::now();
        session.hover(p);
        const auto between = Clock::now();
        benchmark::DoNotOptimize(session.tool.hover(*session.host, session.view, float(p.x()),
                                                    float(brushView.height() - p.y())));
        const auto end = Clock::now();
        sessionSeconds += std::chrono::duration<double>(between - start).count();
        toolSeconds += std::chrono::duration<double>(end - between).count();
    }
    double rebuildSeconds = 0.0;
    constexpr int rebuilds = 3;
    for (int k = 0; k < rebuilds; ++k) {
        session.tool.settings.brush.symmetryCenter = 0.001f * float(k + 1); // a new seam key
        const auto start = Clock::now();
        session.hover(BrushBench::pointer(k));
        rebuildSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double moves = double(state.iterations());
    state.counters["hover_ms"] = 1e3 * sessionSeconds / moves;
    state.counters["toolHover_ms"] = 1e3 * toolSeconds / moves;
    state.counters["overlay_ms"] = 1e3 * (sessionSeconds - toolSeconds) / moves;
    state.counters["seamRebuild_ms"] = 1e3 * rebuildSeconds / rebuilds;
    state.counters["overlayVertices"] = double(session.overlay.positions.size() / 3);
}
BENCHMARK(BM_BrushHover)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BrushSelectLasso(benchmark::State& state) {
    bench::ThreadScope threads(1);
    BrushBench bench;
    bench.session.tool.settings.brush.topologySymmetry = state.range(0) != 0;
    std::vector<PointerPoint> lasso;
    for (int k = 0; k < 64; ++k) {
        const double a = 6.283185307179586 * k / 64.0;
        lasso.push_back({640.0 + 300.0 * std::cos(a), 360.0 + 200.0 * std::sin(a)});
    }
    unsigned long long hits = 0;
    for (auto _ : state)
        hits = bench.session.select(lasso, SelectMode::replace, false);
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_BrushSelectLasso)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A document of the sampled chain on `strands` strands, evaluated, shown in a 1280 x 720
// viewport the way the main window hands frames over.
struct DragScene {
    explicit DragScene(int64_t strands) {
        GroomFile file;
        const std::shared_ptr<ScalpMesh> plane = bench::interpolatePlane();
        file.scalp = plane;
        file.hierarchy = bench::interpolateGuideData(*plane);
        // Never written: the path only names the document.
        const std::string path =
            (std::filesystem::temp_directory_path() / "velloran-drag-bench.groom").string();
        document = std::make_unique<GroomDocument>(std::move(file), path);
        document->replaceGraph(bench::interpolateGraph(strands, 0.0, bench::GrownChain::sampled));
        evaluate();
        viewport.resize(frameSize);
        viewport.camera() = cameraAt(3.2f);
        viewport.show();
        shown = QTest::qWaitForWindowExposed(&viewport);
        QObject::connect(&viewport, &Viewport::frameDrawn, [this] { ++frames; });
        drawFrame();
    }
    void evaluate() {
        const EvaluationResult& result = document->session().evaluateFrame({});
        builder.build(makeDisplayInputs(result, false), settings);
    }
    // The frame handed over and drawn through the event loop.
    bool drawFrame() {
        viewport.setDisplayFrame(builder.frame());
        return repaint();
    }
    // One repaint, drawn before it returns; false when no frame came within 10 s.
    bool repaint() {
        const int before = frames;
        viewport.update();
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (frames == before && Clock::now() < deadline)
            QCoreApplication::processEvents();
        return frames > before;
    }
    bool ready() const { return shown && document->session().lastResult().strands; }

    std::unique_ptr<GroomDocument> document;
    Viewport viewport;
    DisplaySettings settings;
    DisplayBuilder builder;
    bool shown = false;
    int frames = 0;
};

// The dragged node and parameter of a row, and the value of step i.
struct Drag {
    explicit Drag(int64_t which)
        : node(which == 0 ? "clump" : "noise"), param(which == 0 ? "strength" : "amplitude") {}
    double value(int64_t i) const {
        return node == std::string("clump") ? 0.5 + 0.4 * double(i % 2)
                                            : 0.1 + 0.05 * double(i % 2);
    }
    const char* node;
    const char* param;
};

void BM_DragRefresh(benchmark::State& state) {
    const bench::ThreadScope threads(state.range(1));
    DragScene scene(state.range(0));
    if (!scene.ready()) {
        state.SkipWithError("no shown viewport or no strands");
        return;
    }
    const Drag drag(state.range(2));
    // The full evaluation of the same graph: a session of its own, every node evaluated.
    double fullMs = 0.0;
    {
        GroomSession full;
        full.setScalp(bench::interpolatePlane());
        full.setGuideData(bench::interpolateGuideData(*bench::interpolatePlane()));
        full.setGraphText(bench::interpolateGraph(state.range(0), 0.0, bench::GrownChain::sampled));
        const auto start = Clock::now();
        full.evaluateFrame({});
        fullMs = milliseconds(Clock::now() - start);
    }
    double refreshMs = 0.0;
    double uploadMs = 0.0;
    double frameCpuMs = 0.0;
    int64_t i = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        scene.document->setParam(drag.node, drag.param, drag.value(i++), false);
        scene.evaluate();
        refreshMs += milliseconds(Clock::now() - start);
        state.PauseTiming();
        scene.drawFrame();
        uploadMs += scene.viewport.renderer().lastUploadMs();
        frameCpuMs += scene.viewport.renderCpuMs();
        state.ResumeTiming();
    }
    const double n = double(std::max<int64_t>(i, 1));
    state.counters["refreshes/s"] = 1000.0 * n / std::max(refreshMs, 1e-9);
    state.counters["vsFull"] = refreshMs / n / std::max(fullMs, 1e-9);
    state.counters["full_ms"] = fullMs;
    state.counters["upload_ms"] = uploadMs / n;
    state.counters["frameCpu_ms"] = frameCpuMs / n;
}
BENCHMARK(BM_DragRefresh)
    ->ArgsProduct({{100000, 1000000}, {1, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The sample groom at 99,951 strands (Arg 0 = 0) or 999,740; null, the case skipped, when the
// density is refused.
std::unique_ptr<GroomDocument> sampleAtSize(benchmark::State& state) {
    std::unique_ptr<GroomDocument> document =
        GroomDocument::open(VELLORAN_SAMPLES_DIR "/sample.groom");
    const double density = state.range(0) == 0 ? 72.2 : 722.0;
    if (const std::string refusal = document->setParam("scatter", "density", density, true);
        !refusal.empty()) {
        state.SkipWithError(refusal.c_str());
        return nullptr;
    }
    return document;
}

// Each node's milliseconds of its last run in the session's last used graph.
std::map<uint32_t, double> lastRunMs(const GroomDocument& document) {
    const GraphDocument* graph = document.session().lastUsedGraph();
    return graph != nullptr ? graph->graph.runMs : std::map<uint32_t, double>{};
}

// Adds each node's milliseconds of the session's last evaluation. A node keeps the figure of its
// last run, so with `before` (lastRunMs before that evaluation) a figure left unchanged, a node
// that did not run, is not counted.
void addNodeMs(const GroomDocument& document, std::map<std::string, double>& nodeMs,
               const std::map<uint32_t, double>& before = {}) {
    if (const GraphDocument* graph = document.session().lastUsedGraph())
        for (const auto& [name, id] : graph->nodeIds)
            if (const auto ms = graph->graph.runMs.find(id); ms != graph->graph.runMs.end()) {
                const auto old = before.find(id);
                if (old == before.end() || old->second != ms->second)
                    nodeMs[name] += ms->second;
            }
}

// The nodes over 1 ms a step as <name>_ms.
void reportNodeMs(benchmark::State& state, const std::map<std::string, double>& nodeMs,
                  double steps) {
    for (const auto& [name, ms] : nodeMs)
        if (ms / steps > 1.0)
            state.counters[name + "_ms"] = ms / steps;
}

void BM_SampleDrag(benchmark::State& state) {
    const bench::ThreadScope threads(state.range(1));
    const std::unique_ptr<GroomDocument> document = sampleAtSize(state);
    if (!document)
        return;
    DisplaySettings settings;
    DisplayBuilder builder;
    // As the window asks for its view.
    EvaluationRequest request;
    request.interactive = true;
    request.wantBounds = true;
    const auto evaluate = [&] {
        const EvaluationResult& result = document->session().evaluateFrame(request);
        const auto built = Clock::now();
        builder.build(makeDisplayInputs(result, false), settings);
        return milliseconds(Clock::now() - built);
    };
    evaluate();
    const Drag drag(state.range(2));
    std::map<std::string, double> nodeMs;
    double refreshMs = 0.0;
    double displayMs = 0.0;
    int64_t i = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        document->setParam(drag.node, drag.param, drag.value(i++), false);
        displayMs += evaluate();
        refreshMs += milliseconds(Clock::now() - start);
        state.PauseTiming();
        addNodeMs(*document, nodeMs);
        state.ResumeTiming();
    }
    const double n = double(std::max<int64_t>(i, 1));
    state.counters["refresh_ms"] = refreshMs / n;
    state.counters["display_ms"] = displayMs / n;
    reportNodeMs(state, nodeMs, n);
    if (const StrandSet* strands = document->session().lastResult().strands.get())
        state.counters["strands"] = double(strands->strandCount());
}
BENCHMARK(BM_SampleDrag)
    ->ArgsProduct({{0, 1}, {7}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The 12 crown points of the scripted comb stroke the interactive benchmark script draws.
const Vec3f crownStroke[] = {{-2.75f, 10.38f, 0.0f}, {-2.25f, 10.62f, 0.0f}, {-1.75f, 10.82f, 0.0f},
                             {-1.25f, 10.95f, 0.0f}, {-0.75f, 11.02f, 0.0f}, {-0.25f, 11.05f, 0.0f},
                             {0.25f, 11.05f, 0.0f},  {0.75f, 11.02f, 0.0f},  {1.25f, 10.95f, 0.0f},
                             {1.75f, 10.82f, 0.0f},  {2.25f, 10.62f, 0.0f},  {2.75f, 10.38f, 0.0f}};

void BM_SampleDab(benchmark::State& state) {
    const bench::ThreadScope threads(state.range(1));
    const std::unique_ptr<GroomDocument> document = sampleAtSize(state);
    if (!document)
        return;
    OrbitCamera camera;
    camera.frame(document->sceneBounds());
    BrushSession brush;
    brush.setDocument(document.get());
    setBrushView(brush, camera, frameSize.width(), frameSize.height());
    brush.setMode("comb");
    brush.tool.settings.radius = 200.0f;
    brush.tool.settings.brush.strength = 1.0f;
    std::vector<QPointF> stroke;
    for (const Vec3f& point : crownStroke) {
        float x = 0.0f;
        float y = 0.0f;
        if (brush.view.project(point, &x, &y))
            stroke.emplace_back(x, float(frameSize.height()) - y);
    }
    EvaluationRequest request;
    request.interactive = true;
    request.wantBounds = true;
    request.strokeDensity = brush.sculptDensity;
    document->evaluate(request);
    std::map<std::string, double> nodeMs;
    double evaluateMs = 0.0;
    int64_t dabs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!brush.press(stroke.front(), 1.0f, 0)) {
            state.SkipWithError(brush.error.c_str());
            return;
        }
        document->evaluate(request);
        state.ResumeTiming();
        for (std::size_t i = 1; i < stroke.size(); ++i) {
            brush.move(stroke[i], 1.0f);
            const std::map<uint32_t, double> before = lastRunMs(*document);
            const auto start = Clock::now();
            document->evaluate(request);
            evaluateMs += milliseconds(Clock::now() - start);
            ++dabs;
            addNodeMs(*document, nodeMs, before);
        }
        state.PauseTiming();
        brush.cancelStroke();
        state.ResumeTiming();
    }
    const double n = double(std::max<int64_t>(dabs, 1));
    state.counters["dab_ms"] = evaluateMs / n;
    reportNodeMs(state, nodeMs, n);
    state.counters["dabs"] = double(dabs) / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_SampleDab)
    ->ArgsProduct({{0, 1}, {1, 3, 7}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_GpuPreviewDrag(benchmark::State& state) {
    DragScene scene(100000);
    if (!scene.ready()) {
        state.SkipWithError("no shown viewport or no strands");
        return;
    }
    GpuLookPreview preview;
    preview.setDocument(scene.document.get());
    scene.viewport.renderer().setGpuPreview(&preview);
    const Drag drag(state.range(0));
    std::string reason;
    // The kernels compile in the background while frames poll them.
    const auto deadline = Clock::now() + std::chrono::minutes(3);
    int64_t i = 0;
    while (preview.runs() == 0 && Clock::now() < deadline) {
        if (!preview.hasPendingRun())
            preview.plan(drag.node, drag.param, drag.value(i++), reason);
        scene.repaint();
    }
    if (preview.runs() == 0) {
        state.SkipWithError(("the preview never ran: " + preview.lastReason()).c_str());
        scene.viewport.renderer().setGpuPreview(nullptr);
        return;
    }
    double runMs = 0.0;
    double prepareMs = 0.0;
    gpu::LookTimings gpuTimes;
    for (auto _ : state) {
        if (!preview.plan(drag.node, drag.param, drag.value(i++), reason)) {
            state.SkipWithError(reason.c_str());
            break;
        }
        scene.repaint();
        runMs += preview.lastRunMs();
        prepareMs += preview.engine() ? preview.engine()->prepareMs : 0.0;
    }
    gpuTimes = preview.engineStats(true);
    const double n = double(std::max<int64_t>(int64_t(state.iterations()), 1));
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["run_ms"] = runMs / n;
    state.counters["prepare_ms"] = prepareMs / n;
    state.counters["gpuTimesValid"] = gpuTimes.valid ? 1.0 : 0.0;
    state.counters["gpuTotal_ms"] = gpuTimes.total;
    state.counters["gpuClump_ms"] = gpuTimes.clump;
    state.counters["gpuCurl_ms"] = gpuTimes.curl;
    state.counters["gpuNoise_ms"] = gpuTimes.noise;
    state.counters["gpuLines_ms"] = gpuTimes.lines;
    state.counters["upload_ms"] = preview.uploadMs();
    state.SetLabel(preview.uploadPartial() ? "partial upload" : "full upload");
    scene.viewport.renderer().setGpuPreview(nullptr);
}
BENCHMARK(BM_GpuPreviewDrag)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameUnchanged(benchmark::State& state) {
    DragScene scene(1000000);
    if (!scene.ready()) {
        state.SkipWithError("no shown viewport or no strands");
        return;
    }
    scene.drawFrame();
    double frameCpuMs = 0.0;
    for (auto _ : state) {
        scene.repaint();
        frameCpuMs += scene.viewport.renderCpuMs();
    }
    state.counters["frameCpu_ms"] =
        frameCpuMs / double(std::max<int64_t>(int64_t(state.iterations()), 1));
}
BENCHMARK(BM_FrameUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace velloran::app
