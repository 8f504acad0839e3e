// The screen brush weight over 100,000 guides of 16 points around a 20,000-triangle head, with
// and without the scalp visibility, beside the plain sphere weight a view-less brush uses, and
// the brush targets with their key. Weight cases run at 1 thread and at all threads
// (argument 0); the visibility cells are cached by one untimed pass first. Then a comb stroke
// of 200 guide dabs over 10k and 100k guides, with the stroke's box cache and without it (a
// scan of every target per dab), and 200 flow comb dabs over 10k pins. Last the same sweep
// as scripted strokes (strokeGuides, strokeFlow), which cut it into dabs a quarter radius apart.
#include "allocationCounter.h"
#include "brush/BrushToolSettings.h"
#include "brush/GuideDabCache.h"
#include "brush/ScalpVisibility.h"
#include "brush/ToolView.h"
#include "brush/brushStrokes.h"
#include "brush/brushTargets.h"
#include "brush/brushWeights.h"
#include "brush/flowDab.h"
#include "brush/forEachStrokeDab.h"
#include "brush/guideDab.h"
#include "brush/tests/brushFixtures.h"
#include "guides/FlowSet.h"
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

} // namespace
} // namespace velloran
