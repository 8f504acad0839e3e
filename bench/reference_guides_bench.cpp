// Guides from photos: three synthetic 1920 x 1080 views (120 degrees apart around and above the
// scalp) of a head-sized scalp cap of 19,900 triangles under a hair layer whose stripes run along
// the circles of constant x (the reference tests' scene), default options. Each stage on its own,
// then the whole guidesFromReference: view preparation, the hair shell at resolution 96,
// classification with tracing of 300 roots, the sense choice (neighbours and 6 sweeps) at 300 and
// 3,000 roots, the look estimate. No packaged library grows guides from photos, so each stage
// stands against the whole run. Argument 0 is the thread count (bench::ThreadScope): 1, or 0 for
// every thread.
#include "ThreadScope.h"
#include "mesh/ScalpMesh.h"
#include "reference/HairShell.h"
#include "reference/buildHairShell.h"
#include "reference/chooseTraceSenses.h"
#include "reference/classifyReferenceRoots.h"
#include "reference/estimateHairLook.h"
#include "reference/guidesFromReference.h"
#include "reference/makeReferenceTracer.h"
#include "reference/prepareReferenceViews.h"
#include "reference/scalpDiagonal.h"
#include "reference/scatterReferenceRoots.h"
#include "reference/tests/referenceScene.h"
#include "reference/traceReferenceGuide.h"
#include "strands/hash.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace velloran {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

const ScalpMesh& scalp() {
    static const ScalpMesh mesh = testkit::sphereCap(100, 100);
    return mesh;
}

const std::vector<ReferenceView>& views() {
    static const std::vector<ReferenceView> list = [] {
        std::vector<ReferenceView> out;
        for (const Vec3f& eye :
             {Vec3f{0.0f, 2.5f, 3.5f}, Vec3f{-3.03f, 2.5f, -1.75f}, Vec3f{3.03f, 2.5f, -1.75f}}) {
            ReferenceView view;
            view.camera = testkit::lookAt(eye, {0.0f, 0.6f, 0.0f}, 1500.0, kWidth, kHeight);
            view.image = testkit::renderStripes(view.camera, kWidth, kHeight);
            out.push_back(std::move(view));
        }
        return out;
    }();
    return list;
}

float scalpSize() { return scalpDiagonal(scalp()); }

const std::vector<PreparedView>& prepared() {
    static const std::vector<PreparedView> list =
        prepareReferenceViews(scalp(), views(), GuidesFromReferenceOptions{}, scalpSize());
    return list;
}

// The tracer of the default run with its shell.
struct TracedScene {
    ReferenceTracer tracer;
    HairShell shell;
    std::vector<SurfacePoint> roots;
};

const TracedScene& traced() {
    static const TracedScene scene = [] {
        TracedScene s{
            makeReferenceTracer(scalp(), prepared(), GuidesFromReferenceOptions{}, scalpSize()),
            {},
            scatterReferenceRoots(scalp(), 300, 1)};
        buildHairShell(s.shell, s.tracer);
        return s;
    }();
    return scene;
}

void BM_prepareReferenceViews(benchmark::State& state) {
    views();
    const bench::ThreadScope threads(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            prepareReferenceViews(scalp(), views(), GuidesFromReferenceOptions{}, scalpSize()));
}
BENCHMARK(BM_prepareReferenceViews)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_buildHairShell(benchmark::State& state) {
    const ReferenceTracer& tracer = traced().tracer;
    const bench::ThreadScope threads(state.range(0));
    HairShell shell;
    for (auto _ : state) {
        buildHairShell(shell, tracer);
        benchmark::DoNotOptimize(shell.occupied.data());
    }
    state.counters["voxels"] = static_cast<double>(shell.occupied.size());
    state.counters["fill"] = shell.occupiedFraction();
}
BENCHMARK(BM_buildHairShell)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_classifyAndTrace300(benchmark::State& state) {
    TracedScene scene = traced();
    scene.tracer.shell = &scene.shell;
    const std::size_t n = scene.roots.size();
    const bench::ThreadScope threads(state.range(0));
    for (auto _ : state) {
        std::vector<int32_t> classes(n, 0);
        classifyReferenceRoots(scene.roots, scene.tracer, classes, 4);
        std::vector<GuideTrace> forward(n), backward(n);
        traceReferenceRoots(classes, scene.roots, scene.tracer, forward, backward, 1);
        benchmark::DoNotOptimize(forward.data());
    }
}
BENCHMARK(BM_classifyAndTrace300)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Roots spread over the scalp with hashed tilts and scores: the serial sense choice.
void BM_chooseTraceSenses(benchmark::State& state) {
    const auto roots = scatterReferenceRoots(scalp(), static_cast<int32_t>(state.range(0)), 2);
    TraceSenses senses;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const uint64_t h = hashMix(i);
        const Vec3f tilt = normalized(cross(roots[i].normal, {unitFloat(h) - 0.5f, 0.3f, 0.2f}));
        senses.positions.push_back(roots[i].position);
        senses.tiltA.push_back(tilt);
        senses.tiltB.push_back(-tilt);
        senses.scoreA.push_back(unitFloat(hashMix(h)));
        senses.scoreB.push_back(unitFloat(hashMix(h + 1)));
    }
    const float spacing = std::sqrt(scalp().totalArea() / static_cast<float>(roots.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(chooseTraceSenses(senses, spacing));
}
BENCHMARK(BM_chooseTraceSenses)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_estimateHairLook(benchmark::State& state) {
    const bench::ThreadScope threads(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(estimateHairLook(prepared(), {}, GuidesFromReferenceOptions{}));
}
BENCHMARK(BM_estimateHairLook)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_guidesFromReference(benchmark::State& state) {
    views();
    const bench::ThreadScope threads(state.range(0));
    std::size_t guides = 0;
    for (auto _ : state) {
        const ReferenceGuideResult result =
            guidesFromReference(scalp(), views(), GuidesFromReferenceOptions{});
        guides = result.guides.size();
        benchmark::DoNotOptimize(result.guides.data());
    }
    state.counters["guides"] = static_cast<double>(guides);
}
BENCHMARK(BM_guidesFromReference)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velloran
