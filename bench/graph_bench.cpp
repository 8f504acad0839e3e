#include "graph/FieldValue.h"
#include "graph/ParamSet.h"
#include "graph/ScalarField.h"
#include "graph/affectBlend.h"
#include "graph/strandsFromGuides.h"
#include "guides/GuideSet.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace velloran {
namespace {

constexpr uint64_t kBlendStrands = 1'000'000;
constexpr uint64_t kBlendPoints = 16;

// 1 at the root, 0 at the tip: makes the blend weigh every point.
class RootToTipField final : public FieldValue {
public:
    float atRoot(const StrandRoot&) const override { return 1.0f; }
    float atStrand(const StrandSet&, uint64_t) const override { return 1.0f; }
    float atPoint(const StrandSet&, uint64_t, uint64_t point) const override {
        return 1.0f - static_cast<float>(point) / static_cast<float>(kBlendPoints - 1);
    }
    bool perPoint() const override { return true; }
    float maxValue() const override { return 1.0f; }
};

struct BlendInputs {
    std::shared_ptr<const StrandSet> input;
    std::shared_ptr<const StrandSet> result;
};

// The input and a result that differs in points, widths, two per-strand channels and one
// per-point channel.
const BlendInputs& blendInputs() {
    static const BlendInputs inputs = [] {
        auto input = std::make_shared<StrandSet>();
        input->resetUniform(kBlendStrands, kBlendPoints);
        auto& points = input->points.mutate(input->arrayMutex);
        for (std::size_t k = 0; k < points.size(); ++k)
            points[k] = Vec3f{static_cast<float>(k % 97), static_cast<float>(k % 13), 1.0f};
        input->addStrandChannel("clumpId", 1.0f);
        input->addStrandChannel("length", 2.0f);
        input->addPointChannel("tubeU", 0.5f);

        auto result = std::make_shared<StrandSet>(*input);
        result->invalidateCaches();
        for (Vec3f& p : result->points.mutate(result->arrayMutex))
            p += Vec3f{1.0f, 2.0f, 3.0f};
        for (float& w : result->widths.mutate(result->arrayMutex))
            w *= 0.5f;
        for (float& v : *result->mutableStrandChannel("clumpId"))
            v = 7.0f;
        for (float& v : *result->mutableStrandChannel("length"))
            v = 3.0f;
        for (float& v : *result->mutablePointChannel("tubeU"))
            v = 0.25f;
        return BlendInputs{std::move(input), std::move(result)};
    }();
    return inputs;
}

void runAffectBlend(benchmark::State& state, bool perPoint) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const BlendInputs& inputs = blendInputs();
    ParamSet params;
    params.set("affect", 0.5);
    if (perPoint)
        params.setField("affect", std::make_shared<const RootToTipField>());
    {
        // The first blend fills the array pools; evaluations after the first reuse them.
        ScalarField affect(params, "affect", nullptr, nullptr);
        benchmark::DoNotOptimize(affectBlend(inputs.input, inputs.result, affect).get());
    }
    for (auto _ : state) {
        ScalarField affect(params, "affect", nullptr, nullptr);
        auto blended = affectBlend(inputs.input, inputs.result, affect);
        benchmark::DoNotOptimize(blended.get());
    }
    state.SetItemsProcessed(state.iterations() * kBlendStrands * kBlendPoints);
}

void BM_AffectBlendConstant(benchmark::State& state) { runAffectBlend(state, false); }
void BM_AffectBlendPerPoint(benchmark::State& state) { runAffectBlend(state, true); }

struct PlainLerp {
    const Vec3f* inPoints;
    const Vec3f* resultPoints;
    Vec3f* outPoints;
    const float* inWidths;
    const float* resultWidths;
    float* outWidths;
    const uint64_t* offsets;
};

// The least the blend must do: mix the points and widths strand by strand at 0.5.
void BM_PlainLerpOfPointsAndWidths(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const BlendInputs& inputs = blendInputs();
    std::vector<Vec3f> points(inputs.input->pointCount());
    std::vector<float> widths(inputs.input->pointCount());
    const PlainLerp lerp{
        inputs.input->points.get().data(), inputs.result->points.get().data(), points.data(),
        inputs.input->widths.get().data(), inputs.result->widths.get().data(), widths.data(),
        inputs.input->offsets.get().data()};
    for (auto _ : state) {
        detail::parallelRange(
            0, kBlendStrands, 256,
            [](const void* context, std::size_t begin, std::size_t end) {
                const PlainLerp& l = *static_cast<const PlainLerp*>(context);
                const float w = 0.5f;
                for (uint64_t p = l.offsets[begin]; p < l.offsets[end]; ++p) {
                    const Vec3f s = l.inPoints[p];
                    const Vec3f r = l.resultPoints[p];
                    l.outPoints[p] =
                        Vec3f{s.x + (r.x - s.x) * w, s.y + (r.y - s.y) * w, s.z + (r.z - s.z) * w};
                    l.outWidths[p] = l.inWidths[p] + (l.resultWidths[p] - l.inWidths[p]) * w;
                }
            },
            &lerp);
        benchmark::DoNotOptimize(points.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlendStrands * kBlendPoints);
}

constexpr uint64_t kGuideStrands = 10'000;
constexpr uint64_t kGuidePoints = 32;

// Strands with two per-strand and two per-point channels.
const StrandSet& guideStrands() {
    static const StrandSet strands = [] {
        StrandSet set;
        set.resetUniform(kGuideStrands, kGuidePoints);
        auto& points = set.points.mutate(set.arrayMutex);
        for (std::size_t k = 0; k < points.size(); ++k)
            points[k] = Vec3f{static_cast<float>(k % 31), static_cast<float>(k % 7), 0.0f};
        set.addStrandChannel("clumpId", 3.0f);
        set.addStrandChannel("length", 1.0f);
        set.addPointChannel("tubeU", 0.5f);
        set.addPointChannel("curl", 0.25f);
        return set;
    }();
    return strands;
}

void BM_GuidesFromStrands(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const StrandSet& strands = guideStrands();
    for (auto _ : state) {
        auto guides = guidesFromStrands(strands, false);
        benchmark::DoNotOptimize(guides.get());
    }
    state.SetItemsProcessed(state.iterations() * kGuideStrands * kGuidePoints);
}

void BM_StrandsFromGuides(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const auto guides = guidesFromStrands(guideStrands(), false);
    for (auto _ : state) {
        auto strands = strandsFromGuides(*guides);
        benchmark::DoNotOptimize(strands.get());
    }
    state.SetItemsProcessed(state.iterations() * kGuideStrands * kGuidePoints);
}

// What either conversion must at least move: the points.
void BM_MemcpyOfGuidePoints(benchmark::State& state) {
    const std::vector<Vec3f>& points = guideStrands().points.get();
    std::vector<Vec3f> copy(points.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), points.data(), points.size() * sizeof(Vec3f));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGuideStrands * kGuidePoints);
}

// Thread counts: 1 and all (0 lets the pool use every hardware thread).
void threadCounts(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_AffectBlendConstant)->Apply(threadCounts);
BENCHMARK(BM_AffectBlendPerPoint)->Apply(threadCounts);
BENCHMARK(BM_PlainLerpOfPointsAndWidths)->Apply(threadCounts);
BENCHMARK(BM_GuidesFromStrands)->Apply(threadCounts);
BENCHMARK(BM_StrandsFromGuides)->Apply(threadCounts);
BENCHMARK(BM_MemcpyOfGuidePoints)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velloran
