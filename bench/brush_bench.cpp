// The screen brush weight over 100,000 guides of 16 points around a 20,000-triangle head, with
// and without the scalp visibility, beside the plain sphere weight a view-less brush uses, and
// the brush targets with their key. Weight cases run at 1 thread and at all threads
// (argument 0); the visibility cells are cached by one untimed pass first. Then a comb stroke
// of 200 guide dabs over 10k and 100k guides, with the stroke's box cache and without it (a
// scan of every target per dab), and 200 flow comb dabs over 10k pins. Last the same sweep
// as scripted strokes (strokeGuides, strokeFlow), which cut it into dabs a quarter radius apart.
// Last the brush tool itself: BrushTool::move of a 200-move comb stroke over 100k guides in a
// 1920 x 1080 view (front-facing test on and off), 200 paint moves on a 4096 x 4096 colour
// texture (recording, previews throttled) and on a 100k-vertex map, each beside the bare dab
// (brushGuides, stampBrush) with the same centres and callbacks, and the hover probe over 100k
// guides with a still and a turning camera.
#include "allocationCounter.h"
#include "brush/BrushTool.h"
#include "brush/BrushToolSettings.h"
#include "brush/GuideDabCache.h"
#include "brush/MapStampPlan.h"
#include "brush/ScalpVisibility.h"
#include "brush/StrokeHost.h"
#include "brush/ToolView.h"
#include "brush/brushStrokes.h"
#include "brush/brushTargets.h"
#include "brush/brushWeights.h"
#include "brush/flowDab.h"
#include "brush/forEachStrokeDab.h"
#include "brush/guideDab.h"
#include "brush/mapStamps.h"
#include "brush/tests/brushFixtures.h"
#include "guides/FlowSet.h"
#include "guides/PartSet.h"
#include "images/TexturePaint.h"
#include "session/TexturePreview.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace velloran {
namespace {

constexpr std::size_t guideCount = 100000;
constexpr std::size_t pointsPerGuide = 16;
constexpr float headRadius = 10.0f;
constexpr float guideLength = 3.0f;
constexpr float brushPixels = 60.0f;
constexpr double viewWidth = 1920.0;
constexpr double viewHeight = 1080.0;
const Vec3f eye{0.0f, 4.0f, 40.0f};

void threadArgs(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
}

// rings x segments = 100 x 100: 19,800 triangles.
const std::shared_ptr<const ScalpMesh>& headScalp() {
    static const auto scalp = brushtest::sphereScalp(headRadius, 100, 100);
    return scalp;
}

// Guides standing out of the head in hashed directions, point after point, root first.
const std::vector<Vec3f>& guidePoints() {
    static const std::vector<Vec3f> points = [] {
        std::vector<Vec3f> out;
        out.reserve(guideCount * pointsPerGuide);
        for (std::size_t g = 0; g < guideCount; ++g) {
            const uint64_t h = hashCombine(uint64_t{0x5eed}, uint64_t{g});
            const float z = 2.0f * unitFloat(h) - 1.0f;
            const float phi = 6.2831853f * unitFloat(hashMix(h));
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            const Vec3f n{r * std::cos(phi), r * std::sin(phi), z};
            for (std::size_t i = 0; i < pointsPerGuide; ++i)
                out.push_back(n * (headRadius + guideLength * static_cast<float>(i) /
                                                    static_cast<float>(pointsPerGuide - 1)));
        }
        return out;
    }();
    return points;
}

// The first `count` guides of guidePoints in one primary group.
GuideHierarchy headHierarchy(std::size_t count) {
    GuideHierarchy h;
    const uint32_t group = h.addGroup("primary", 0);
    const std::vector<Vec3f>& points = guidePoints();
    for (std::size_t g = 0; g < count; ++g)
        h.addGuide(group,
                   std::vector<Vec3f>(points.begin() + g * pointsPerGuide,
                                      points.begin() + (g + 1) * pointsPerGuide),
                   TubeSpec{}, g + 1);
    return h;
}

const ToolView& headView() {
    static const ToolView view(brushtest::perspectiveFrom(eye, viewWidth / viewHeight), viewWidth,
                               viewHeight);
    return view;
}

// Weighs every guide point into `out` on the configured threads.
void weighAll(const BrushWeightCallback& weight, std::vector<float>& out) {
    const std::vector<Vec3f>& points = guidePoints();
    parallelFor(
        0, points.size() / 4096 + 1,
        [&](std::size_t block) {
            const std::size_t end = std::min(points.size(), (block + 1) * 4096);
            for (std::size_t i = block * 4096; i < end; ++i)
                out[i] = weight(points[i]);
        },
        1);
}

void runWeights(benchmark::State& state, const BrushWeightCallback& weight) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    std::vector<float> out(guidePoints().size());
    weighAll(weight, out); // warm-up: caches the visibility cells
    const uint64_t allocations = bench::allocationCount();
    for (auto _ : state) {
        weighAll(weight, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["allocsPerWeight"] = benchmark::Counter(
        static_cast<double>(bench::allocationCount() - allocations) /
        (static_cast<double>(state.iterations()) * static_cast<double>(out.size())));
    state.counters["threads"] = static_cast<double>(threadCount());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(out.size()));
    setThreadCount(0);
}

const float centreX = static_cast<float>(viewWidth / 2.0);
const float centreY = static_cast<float>(viewHeight / 2.0);

void BM_ScreenWeightVisible(benchmark::State& state) {
    const ToolView& view = headView();
    auto visibility =
        std::make_shared<const ScalpVisibility>(headScalp(), view.eye, view.viewDirection, false);
    const auto weight = view.brushWeight(centreX, centreY, brushPixels, BrushFalloff{}, visibility);
    // The cold pass's share of lookups answered from the cache.
    std::size_t lookups = 0;
    const auto plain = view.brushWeight(centreX, centreY, brushPixels, BrushFalloff{}, nullptr);
    for (const Vec3f& p : guidePoints())
        lookups += plain(p) > 0.0f ? 1 : 0;
    runWeights(state, weight);
    const auto cells = static_cast<double>(visibility->cachedCells());
    state.counters["cachedCells"] = cells;
    state.counters["lookupsPerPass"] = static_cast<double>(lookups);
    state.counters["coldHitRate"] = lookups ? 1.0 - cells / static_cast<double>(lookups) : 0.0;
}
BENCHMARK(BM_ScreenWeightVisible)->Apply(threadArgs);

void BM_ScreenWeightWithoutVisibility(benchmark::State& state) {
    runWeights(state,
               headView().brushWeight(centreX, centreY, brushPixels, BrushFalloff{}, nullptr));
}
BENCHMARK(BM_ScreenWeightWithoutVisibility)->Apply(threadArgs);

// The reference: the same loop with a sphere weight of the brush's world size at the point
// under the brush centre (no projection, no visibility).
void BM_PlainSphereWeight(benchmark::State& state) {
    const ToolView& view = headView();
    Vec3f origin;
    Vec3f direction;
    view.ray(centreX, centreY, &origin, &direction);
    SurfacePoint hit;
    headScalp()->intersectRay(origin, direction, &hit);
    const float radius = view.worldSpan(hit.position, centreX, centreY, brushPixels);
    runWeights(state, sphereWeight(hit.position, radius, BrushFalloff{}));
}
BENCHMARK(BM_PlainSphereWeight)->Apply(threadArgs);

void BM_BrushTargets(benchmark::State& state) {
    static const GuideHierarchy hierarchy = [] {
        GuideHierarchy h = headHierarchy(guideCount);
        for (uint64_t id = 1; id <= guideCount; id += 7)
            h.setAttribute(id, "freeze", 0.5f);
        return h;
    }();
    const BrushParams brush;
    uint64_t key = 0;
    for (auto _ : state) {
        key ^= brushTargetsKey(hierarchy, brush);
        const std::vector<BrushTarget> targets = brushTargets(hierarchy, brush);
        benchmark::DoNotOptimize(targets.data());
    }
    benchmark::DoNotOptimize(key);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(guideCount));
    state.SetLabel("100k guides, every 7th half frozen");
}
BENCHMARK(BM_BrushTargets)->Unit(benchmark::kMillisecond);

constexpr int strokeDabs = 200;

// Dab d of a stroke sweeping a quarter turn over the front of the head, half a unit out.
Vec3f strokeCentre(int d) {
    const float a = -0.785f + 1.57f * static_cast<float>(d) / static_cast<float>(strokeDabs);
    return Vec3f{std::sin(a), 0.2f, std::cos(a)} * (headRadius + 0.5f);
}

// Arguments: guides, threads (0 all), box cache (0 or 1). Each iteration combs a fresh copy.
void BM_GuideDabCombStroke(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    setThreadCount(static_cast<std::size_t>(state.range(1)));
    const bool cached = state.range(2) != 0;
    const GuideHierarchy original = headHierarchy(count);
    BrushParams brush;
    brush.worldRadius = 0.25f;
    int64_t changed = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GuideHierarchy guides = original;
        GuideDabCache cache;
        const uint64_t before = bench::allocationCount();
        state.ResumeTiming();
        for (int d = 0; d < strokeDabs; ++d) {
            GuideDabInput dab;
            dab.centre = strokeCentre(d);
            dab.step = strokeCentre(d + 1) - dab.centre;
            changed +=
                guideDab(guides, headScalp().get(), brush, dab, cached ? &cache : nullptr, {});
        }
        allocations += bench::allocationCount() - before;
    }
    state.counters["dabs/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * strokeDabs, benchmark::Counter::kIsRate);
    state.counters["changedPerDab"] =
        static_cast<double>(changed) / (static_cast<double>(state.iterations()) * strokeDabs);
    state.counters["allocsPerDab"] =
        static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * strokeDabs);
    state.counters["threads"] = static_cast<double>(threadCount());
    setThreadCount(0);
}
BENCHMARK(BM_GuideDabCombStroke)
    ->ArgNames({"guides", "threads", "cache"})
    ->ArgsProduct({{10000, 100000}, {1, 0}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// 10k lone pins at the guides' roots.
const FlowSet& headFlow() {
    static const FlowSet flow = [] {
        const ScalpMesh& scalp = *headScalp();
        FlowSet out;
        const std::vector<Vec3f>& points = guidePoints();
        for (std::size_t g = 0; g < 10000; ++g) {
            const SurfacePoint sp = scalp.closestPoint(points[g * pointsPerGuide], 1.0f);
            out.pins.push_back(
                makeFlowPin(scalp, sp.location, cross(sp.normal, {0, 1, 0}) + Vec3f{0.1f, 0, 0}));
        }
        return out;
    }();
    return flow;
}

// The pins combed by 200 dabs of the same stroke.
void BM_FlowDabCombStroke(benchmark::State& state) {
    const ScalpMesh& scalp = *headScalp();
    const FlowSet& original = headFlow();
    BrushParams brush;
    brush.worldRadius = 0.25f;
    for (auto _ : state) {
        state.PauseTiming();
        FlowSet flow = original;
        state.ResumeTiming();
        for (int d = 0; d < strokeDabs; ++d) {
            FlowTouched touched;
            const Vec3f centre = strokeCentre(d) * (headRadius / (headRadius + 0.5f));
            flowDab(flow, scalp, brush, centre, strokeCentre(d + 1) - strokeCentre(d), {}, nullptr,
                    touched);
        }
    }
    state.counters["dabs/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * strokeDabs, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FlowDabCombStroke)->UseRealTime()->Unit(benchmark::kMillisecond);

// The sweep's dab centres as stroke points, scaled to `radius` from the head's centre.
std::vector<Vec3f> sweep(float radius) {
    std::vector<Vec3f> points;
    for (int d = 0; d <= strokeDabs; ++d)
        points.push_back(strokeCentre(d) * (radius / (headRadius + 0.5f)));
    return points;
}

int64_t dabCount(const BrushParams& brush, const std::vector<Vec3f>& stroke) {
    int64_t dabs = 0;
    forEachStrokeDab(brush, stroke, [&](const Vec3f&, const Vec3f&) { ++dabs; });
    return dabs;
}

// Arguments: guides, threads (0 all). A scripted comb stroke over a fresh copy each iteration.
void BM_StrokeGuidesComb(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(1)));
    const GuideHierarchy original = headHierarchy(static_cast<std::size_t>(state.range(0)));
    BrushParams brush;
    brush.worldRadius = 0.25f;
    const std::vector<Vec3f> stroke = sweep(headRadius + 0.5f);
    int64_t touched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GuideHierarchy guides = original;
        state.ResumeTiming();
        touched += strokeGuides(guides, *headScalp(), brush, stroke);
    }
    const auto dabs = static_cast<double>(state.iterations() * dabCount(brush, stroke));
    state.counters["dabs/s"] = benchmark::Counter(dabs, benchmark::Counter::kIsRate);
    state.counters["guidesTouched"] =
        static_cast<double>(touched) / static_cast<double>(state.iterations());
    state.counters["threads"] = static_cast<double>(threadCount());
    setThreadCount(0);
}
BENCHMARK(BM_StrokeGuidesComb)
    ->ArgNames({"guides", "threads"})
    ->ArgsProduct({{10000, 100000}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A scripted comb stroke over the 10k pins.
void BM_StrokeFlowComb(benchmark::State& state) {
    BrushParams brush;
    brush.worldRadius = 0.25f;
    const std::vector<Vec3f> stroke = sweep(headRadius);
    for (auto _ : state) {
        state.PauseTiming();
        FlowSet flow = headFlow();
        state.ResumeTiming();
        benchmark::DoNotOptimize(strokeFlow(flow, *headScalp(), brush, stroke));
    }
    const auto dabs = static_cast<double>(state.iterations() * dabCount(brush, stroke));
    state.counters["dabs/s"] = benchmark::Counter(dabs, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StrokeFlowComb)->UseRealTime()->Unit(benchmark::kMillisecond);

// A host over fixed guides and maps whose previews and commits cost nothing, so the figures are
// the tool's own.
struct BenchHost : StrokeHost {
    std::shared_ptr<const ScalpMesh> surface;
    std::shared_ptr<const GuideHierarchy> hierarchy;
    ScalpMaps maps;
    std::shared_ptr<TexturePaint> paint;
    std::shared_ptr<const ScalpMesh> scalp() const override { return surface; }
    std::shared_ptr<const ScalpMesh> paintScalp() const override { return surface; }
    std::shared_ptr<const GuideHierarchy> guides() const override { return hierarchy; }
    std::shared_ptr<const GuideHierarchy> sculptedGuides() const override { return hierarchy; }
    std::string sectionText(StrokeSection) const override { return {}; }
    const ScalpMaps& scalpMaps() const override { return maps; }
    std::shared_ptr<TexturePaint> texturePaint(const std::string&, int32_t, int32_t) override {
        return paint;
    }
    void setPreviewGuides(std::shared_ptr<const GuideHierarchy>, bool) override {}
    void setPreviewPartsFlow(std::shared_ptr<const PartSet>,
                             std::shared_ptr<const FlowSet>) override {}
    void setPreviewMap(const std::string&, std::shared_ptr<const std::vector<float>>,
                       int32_t) override {}
    void setPreviewTexture(const std::string&, std::shared_ptr<const TexturePreview>) override {}
    bool setStrokeActive(bool) override { return false; }
    void commit(StrokeEdit&&) override {}
    void report(const std::string&) override {}
};

constexpr int toolMoves = 200;

// Move m of a stroke across the front of the head, left to right through the centre.
std::array<float, 2> movePixel(int m) {
    return {660.0f + 600.0f * static_cast<float>(m) / toolMoves, 560.0f};
}

const std::shared_ptr<const GuideHierarchy>& headGuides() {
    static const auto guides = std::make_shared<const GuideHierarchy>(headHierarchy(guideCount));
    return guides;
}

// The head with UVs of its front projection, for the texture map.
const std::shared_ptr<const ScalpMesh>& uvHead() {
    static const std::shared_ptr<const ScalpMesh> scalp = [] {
        auto mesh = std::make_shared<ScalpMesh>(*headScalp());
        std::vector<ScalpMesh::Uv> uvs;
        for (const ScalpMesh::Triangle& triangle : mesh->triangles())
            for (const int32_t corner : triangle) {
                const Vec3f& p = mesh->points()[corner];
                uvs.push_back({0.5f + 0.5f * p.x / headRadius, 0.5f + 0.5f * p.y / headRadius});
            }
        mesh->setCornerUvs(std::move(uvs));
        return mesh;
    }();
    return scalp;
}

// The 4096 x 4096 colour texture both paint benchmarks share (its texel table is large).
const std::shared_ptr<TexturePaint>& headTexture() {
    static const auto paint =
        std::make_shared<TexturePaint>(*uvHead(), 4096, 4096, std::array<float, 4>{0, 0, 0, 1});
    return paint;
}

// rings x segments = 317 x 317: 100,174 vertices.
const std::shared_ptr<const ScalpMesh>& denseHead() {
    static const auto scalp = brushtest::sphereScalp(headRadius, 317, 317);
    return scalp;
}

// One stroke of toolMoves timed moves per iteration, the press and the cancel untimed; resets
// the thread count.
void timeToolStrokes(benchmark::State& state, BrushTool& tool, BenchHost& host) {
    for (auto _ : state) {
        state.PauseTiming();
        tool.press(host, headView(), movePixel(0)[0], movePixel(0)[1], 1.0f, 0);
        state.ResumeTiming();
        for (int m = 1; m <= toolMoves; ++m)
            tool.move(host, headView(), movePixel(m)[0], movePixel(m)[1], 1.0f);
        state.PauseTiming();
        tool.cancel(&host);
        state.ResumeTiming();
    }
    state.counters["moves/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * toolMoves, benchmark::Counter::kIsRate);
    state.counters["threads"] = static_cast<double>(threadCount());
    setThreadCount(0);
}

// Arguments: front-facing test (0, 1), threads (0 all).
void BM_ToolCombMoves(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(1)));
    BenchHost host;
    host.surface = headScalp();
    host.hierarchy = headGuides();
    BrushTool tool;
    tool.settings.frontFacingOnly = state.range(0) != 0;
    tool.settings.radius = brushPixels;
    timeToolStrokes(state, tool, host);
}
BENCHMARK(BM_ToolCombMoves)
    ->ArgNames({"frontFacing", "threads"})
    ->ArgsProduct({{1, 0}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The centres the tool's comb dabs at, recorded from one stroke.
std::vector<Vec3f> toolDabCentres(bool frontFacing) {
    BenchHost host;
    host.surface = headScalp();
    host.hierarchy = headGuides();
    BrushTool tool;
    tool.settings.frontFacingOnly = frontFacing;
    std::vector<Vec3f> centres;
    tool.press(host, headView(), movePixel(0)[0], movePixel(0)[1], 1.0f, 0);
    centres.push_back(tool.lastDab);
    for (int m = 1; m <= toolMoves; ++m) {
        tool.move(host, headView(), movePixel(m)[0], movePixel(m)[1], 1.0f);
        centres.push_back(tool.lastDab);
    }
    tool.cancel(&host);
    return centres;
}

// The same dabs without the tool: brushGuides with the screen weight, reach and box cache.
void BM_BareCombDabs(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(1)));
    const bool frontFacing = state.range(0) != 0;
    const std::vector<Vec3f> centres = toolDabCentres(frontFacing);
    Vec3f eyePoint, direction;
    bool orthographic = false;
    headView().viewpoint(&eyePoint, &direction, &orthographic);
    BrushParams brush;
    for (auto _ : state) {
        state.PauseTiming();
        GuideHierarchy guides = *headGuides();
        GuideDabCache cache;
        const auto visibility = frontFacing ? std::make_shared<const ScalpVisibility>(
                                                  headScalp(), eyePoint, direction, orthographic)
                                            : nullptr;
        state.ResumeTiming();
        for (int m = 1; m <= toolMoves; ++m) {
            const auto [x, y] = movePixel(m);
            const BrushReachCallback reach = headView().brushReach(x, y, brushPixels);
            const BrushWeightCallback weight =
                headView().brushWeight(x, y, brushPixels, brushFalloff(brush), visibility);
            brushGuides(guides, *headScalp(), brush, centres[m], centres[m] - centres[m - 1],
                        weight, reach, &cache, true);
        }
    }
    state.counters["dabs/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * toolMoves, benchmark::Counter::kIsRate);
    state.counters["threads"] = static_cast<double>(threadCount());
    setThreadCount(0);
}
BENCHMARK(BM_BareCombDabs)
    ->ArgNames({"frontFacing", "threads"})
    ->ArgsProduct({{1, 0}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Arguments: map (0 the 4k colour texture, 1 the 100k-vertex map), threads (0 all).
void BM_ToolPaintMoves(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(1)));
    const bool texture = state.range(0) == 0;
    BenchHost host;
    host.surface = texture ? uvHead() : denseHead();
    host.hierarchy = std::make_shared<const GuideHierarchy>();
    ScalpMap map;
    map.kind = texture ? "texture" : "vertices";
    map.channels = texture ? 4 : 1;
    if (!texture)
        map.values.assign(host.surface->points().size(), 0.0f);
    host.maps["map"] = map;
    if (texture)
        host.paint = headTexture();
    BrushTool tool;
    tool.settings.brush.mode = BrushMode::paint;
    tool.settings.brush.attribute = "map";
    tool.settings.paintKind = texture ? "texture" : "vertices";
    tool.settings.frontFacingOnly = false;
    tool.settings.radius = brushPixels;
    timeToolStrokes(state, tool, host);
}
BENCHMARK(BM_ToolPaintMoves)
    ->ArgNames({"vertices", "threads"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same paint dabs without the tool: stampBrush at the scalp hits of the move pixels.
void BM_BarePaintDabs(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(1)));
    const bool texture = state.range(0) == 0;
    const ScalpMesh& surface = texture ? *uvHead() : *denseHead();
    std::vector<Vec3f> hits;
    std::vector<float> radii;
    for (int m = 1; m <= toolMoves; ++m) {
        Vec3f origin, direction;
        SurfacePoint hit;
        const auto [x, y] = movePixel(m);
        if (headView().ray(x, y, &origin, &direction) &&
            surface.intersectRay(origin, direction, &hit, nullptr)) {
            hits.push_back(hit.position);
            radii.push_back(headView().worldSpan(hit.position, x, y, brushPixels));
        }
    }
    BrushToolSettings settings;
    settings.brush.mode = BrushMode::paint;
    const MapStampPlan plan = strokeStampPlan(settings, settings.brush, texture ? 4 : 1, false, 1);
    std::vector<float> values(surface.points().size(), 0.0f);
    MapPaintTarget target;
    target.channels = texture ? 4 : 1;
    if (texture)
        target.texture = headTexture().get();
    else
        target.values = &values;
    for (auto _ : state) {
        state.PauseTiming();
        if (texture)
            headTexture()->beginEdit();
        state.ResumeTiming();
        for (std::size_t i = 0; i < hits.size(); ++i) {
            const auto [x, y] = movePixel(static_cast<int>(i) + 1);
            const BrushWeightCallback weight =
                headView().brushWeight(x, y, brushPixels, brushFalloff(settings.brush), nullptr);
            stampBrush(target, surface, plan, hits[i], radii[i], weight, true);
        }
        state.PauseTiming();
        if (texture)
            headTexture()->applyEdit(headTexture()->takeEdit(), false);
        state.ResumeTiming();
    }
    state.counters["dabs/s"] = benchmark::Counter(static_cast<double>(state.iterations()) *
                                                      static_cast<double>(hits.size()),
                                                  benchmark::Counter::kIsRate);
    state.counters["threads"] = static_cast<double>(threadCount());
    setThreadCount(0);
}
BENCHMARK(BM_BarePaintDabs)
    ->ArgNames({"vertices", "threads"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Arguments: camera (0 still, 1 turning a little every call), threads (0 all).
void BM_ToolHover(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(1)));
    const bool turning = state.range(0) != 0;
    BenchHost host;
    host.surface = headScalp();
    host.hierarchy = headGuides();
    BrushTool tool;
    tool.settings.radius = brushPixels;
    std::vector<ToolView> views;
    for (int v = 0; v < (turning ? 16 : 1); ++v) {
        const float a = 0.01f * static_cast<float>(v);
        views.emplace_back(
            brushtest::perspectiveFrom({eye.x + 40.0f * std::sin(a), eye.y, eye.z * std::cos(a)},
                                       viewWidth / viewHeight),
            viewWidth, viewHeight);
    }
    tool.hover(host, views[0], 960, 560); // builds the cache
    std::size_t shown = 0, call = 0;
    for (auto _ : state) {
        const ToolView& view = views[++call % views.size()];
        shown += tool.hover(host, view, 960, 560).size();
    }
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["curves"] =
        static_cast<double>(shown) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["threads"] = static_cast<double>(threadCount());
    setThreadCount(0);
}
BENCHMARK(BM_ToolHover)
    ->ArgNames({"turning", "threads"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velloran
