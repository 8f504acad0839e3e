// The colour nodes on 1,000,000 strands of 16 points (fixed seed), at 1 thread and at all threads
// (argument 0), in strands per second: HairColor with its defaults and with a tip, every random
// and a 2048 x 2048 texture map; Bands with its defaults and with the longest half as guard
// hairs; FeatherColor's bars and iridescence on 25,000 feathers of 40 barbs of 8 points;
// RenderData with randomness; HairColor and Bands incremental on a 1 % change list; HairColor's
// tip on uniform point counts (the profile table) against mixed counts (15, 16 and 17 points). No
// library does this work: the peer is a parallel memcpy of the bytes the node writes per strand.
// "allocs/iter" counts the operator new calls of one timed run after a warm-up run.
#include "allocationCounter.h"
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/IncrementalInput.h"
#include "graph/MapCatalogValue.h"
#include "graph/Operator.h"
#include "images/writePng.h"
#include "mesh/ScalpMesh.h"
#include "operatorBench.h"
#include "strands/Ramp.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelCopy.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

constexpr uint64_t kStrands = 1000000;
constexpr uint64_t kPoints = 16;
constexpr uint64_t kSeed = 0x100c;

using bench::Setting;

// Strands rooted over the unit square of uvScalp, each rising with a lean and length of its own,
// with a "clumpId" channel of 50,000 clumps; point counts 16, or 15, 16 and 17 in turn.
std::shared_ptr<const StrandSet> hairStrands(bool mixedCounts) {
    auto set = std::make_shared<StrandSet>();
    std::vector<uint64_t> counts(kStrands, kPoints);
    if (mixedCounts)
        for (uint64_t i = 0; i < kStrands; ++i)
            counts[i] = kPoints - 1 + i % 3;
    set->resetTopology(counts);
    std::vector<uint64_t>& ids = set->ids.mutate(set->arrayMutex);
    std::vector<StrandRoot>& roots = set->roots.mutate(set->arrayMutex);
    std::vector<Vec3f>& points = set->points.mutate(set->arrayMutex);
    const std::vector<uint64_t>& offsets = set->offsets.get();
    parallelFor(
        0, kStrands,
        [&](std::size_t i) {
            const uint64_t h = hashCombine(kSeed, uint64_t{i});
            ids[i] = h;
            const float u = unitFloat(hashMix(h + 1));
            const float v = unitFloat(hashMix(h + 2)) * (1.0f - u);
            roots[i] = StrandRoot{static_cast<int32_t>(i % 2), u, v};
            const float length = 0.5f + unitFloat(hashMix(h + 3));
            const Vec3f step{0.05f * (unitFloat(hashMix(h + 4)) - 0.5f), 0.1f * length, 0.0f};
            Vec3f p{u, 0.0f, v};
            for (uint64_t k = offsets[i]; k < offsets[i + 1]; ++k) {
                points[k] = p;
                p += step;
            }
        },
        4096);
    std::vector<float>& clumps = set->addStrandChannel("clumpId", 0.0f);
    for (uint64_t i = 0; i < kStrands; ++i)
        clumps[i] = static_cast<float>(i / 20);
    return set;
}

const std::shared_ptr<const StrandSet>& uniformHair() {
    static const std::shared_ptr<const StrandSet> strands = hairStrands(false);
    return strands;
}

const std::shared_ptr<const StrandSet>& mixedHair() {
    static const std::shared_ptr<const StrandSet> strands = hairStrands(true);
    return strands;
}

// 25,000 feathers of 40 barbs (20 a vane) of 8 points, their feather channels as Propagate
// writes them.
const std::shared_ptr<const StrandSet>& feathers() {
    static const std::shared_ptr<const StrandSet> strands = [] {
        constexpr uint64_t barbs = 40;
        auto set = std::make_shared<StrandSet>();
        set->resetUniform(25000 * barbs, 8);
        const uint64_t n = set->strandCount();
        std::vector<uint64_t>& ids = set->ids.mutate(set->arrayMutex);
        std::vector<Vec3f>& points = set->points.mutate(set->arrayMutex);
        std::vector<float>& vaneU = set->addStrandChannel("vaneU", 0.0f);
        std::vector<float>& tipU = set->addStrandChannel("vaneTipU", 0.0f);
        std::vector<float>& tipV = set->addStrandChannel("vaneTipV", 0.0f);
        std::vector<float>& side = set->addStrandChannel("side", 0.0f);
        std::vector<float>& featherId = set->addStrandChannel("featherId", 0.0f);
        parallelFor(
            0, n,
            [&](std::size_t i) {
                ids[i] = hashCombine(kSeed, uint64_t{i});
                const uint64_t barb = i % barbs;
                vaneU[i] = static_cast<float>(barb / 2) / 20.0f;
                tipU[i] = vaneU[i] + 0.1f;
                tipV[i] = 0.8f;
                side[i] = barb % 2 ? 1.0f : -1.0f;
                featherId[i] = static_cast<float>(i / barbs);
                for (uint64_t j = 0; j < 8; ++j)
                    points[i * 8 + j] = Vec3f{static_cast<float>(i % 1000), 0.01f * j, 0.0f};
            },
            4096);
        return set;
    }();
    return strands;
}

std::shared_ptr<const ScalpMesh> uvScalp() {
    auto scalp =
        std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                    std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
    scalp->setCornerUvs({{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}});
    return scalp;
}

// A 2048 x 2048 image file, removed when the program ends.
struct TextureFile {
    std::string path =
        (std::filesystem::temp_directory_path() / "velloran-look-bench-2048.png").string();
    TextureFile() {
        constexpr int32_t size = 2048;
        std::vector<uint8_t> pixels(static_cast<std::size_t>(size) * size * 3);
        for (std::size_t k = 0; k < pixels.size(); ++k)
            pixels[k] = static_cast<uint8_t>(hashMix(k) >> 56);
        writePngFile(path, size, size, 3, pixels);
    }
    ~TextureFile() { std::remove(path.c_str()); }
};

const std::string& texturePath() {
    static const TextureFile file;
    return file.path;
}

// A context whose graph inputs hold uvScalp and a texture map "painted".
struct MappedContext {
    GraphInputs inputs;
    EvalContext context;
    MappedContext() {
        inputs.set("scalp", PortValue{uvScalp()}, 1);
        auto maps = std::make_shared<MapCatalogValue>();
        maps->entries["painted"] = MapCatalogEntry{"texture", texturePath(), 3};
        inputs.set("maps", PortValue{std::shared_ptr<const MapCatalogValue>(std::move(maps))}, 1);
        context.inputs = &inputs;
    }
};

void reportStrands(benchmark::State& state, uint64_t strands, uint64_t allocationsBefore) {
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["strands/s"] =
        benchmark::Counter(static_cast<double>(strands) * iterations, benchmark::Counter::kIsRate);
    state.counters["allocs/iter"] =
        static_cast<double>(bench::allocationCount() - allocationsBefore) / iterations;
}

void fullRun(benchmark::State& state, const std::string& type, const std::vector<Setting>& settings,
             const std::shared_ptr<const StrandSet>& input, EvalContext& context) {
    auto op = bench::configuredNode(type, settings);
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const std::vector<PortValue> inputs = {PortValue{input}};
    PortValue first = op->evaluate(context, inputs);
    first = PortValue{};
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        PortValue out = op->evaluate(context, inputs);
        benchmark::DoNotOptimize(out);
    }
    reportStrands(state, input->strandCount(), before);
    setThreadCount(0);
}

void fullRun(benchmark::State& state, const std::string& type, const std::vector<Setting>& settings,
             const std::shared_ptr<const StrandSet>& input) {
    EvalContext context;
    fullRun(state, type, settings, input, context);
}

// Each run starts from the previous run's output, handed over as the graph hands it.
void incrementalRun(benchmark::State& state, const std::string& type,
                    const std::vector<Setting>& settings) {
    auto op = bench::configuredNode(type, settings);
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    EvalContext context;
    const std::vector<PortValue> inputs = {PortValue{uniformHair()}};
    static const std::shared_ptr<const StrandChanges> changes =
        bench::everyHundredthStrand(kStrands);
    PortValue previous = op->evaluate(context, inputs);
    const auto step = [&] {
        IncrementalInput record;
        record.previous = std::move(previous);
        record.inputChanges = {changes};
        record.ownsPrevious = true;
        StrandChanges outputChanges;
        if (!op->evaluateIncremental(context, inputs, record, previous, outputChanges))
            state.SkipWithError("the incremental run was refused");
    };
    step();
    const uint64_t before = bench::allocationCount();
    for (auto _ : state)
        step();
    reportStrands(state, changes->strands.size(), before);
    setThreadCount(0);
}

const std::vector<Setting> everyRandom{{"tipStrength", 0.8},     {"tipOffsetRandom", 0.3},
                                       {"hueRandom", 0.2},       {"saturationRandom", 0.2},
                                       {"greys", 0.1},           {"specularRandom", 0.3},
                                       {"roughnessRandom", 0.3}, {"map", std::string("painted")}};

void threadArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_HairColorDefaults(benchmark::State& state) {
    fullRun(state, "HairColor", {}, uniformHair());
}

void BM_HairColorTipRandomTexture(benchmark::State& state) {
    MappedContext mapped;
    fullRun(state, "HairColor", everyRandom, uniformHair(), mapped.context);
}

void BM_HairColorTipUniform(benchmark::State& state) {
    fullRun(state, "HairColor", {{"tipStrength", 0.8}}, uniformHair());
}

void BM_HairColorTipMixed(benchmark::State& state) {
    fullRun(state, "HairColor", {{"tipStrength", 0.8}}, mixedHair());
}

void BM_HairColorIncremental1Percent(benchmark::State& state) {
    incrementalRun(state, "HairColor", {});
}

void BM_BandsDefaults(benchmark::State& state) { fullRun(state, "Bands", {}, uniformHair()); }

void BM_BandsLongest(benchmark::State& state) {
    fullRun(state, "Bands", {{"guards", 0.5}, {"guardsBy", std::string("longest")}}, uniformHair());
}

void BM_BandsIncremental1Percent(benchmark::State& state) { incrementalRun(state, "Bands", {}); }

void BM_FeatherColorBarsIridescence(benchmark::State& state) {
    fullRun(state, "FeatherColor", {{"iridescence", 0.5}}, feathers());
}

void BM_RenderDataRandom(benchmark::State& state) {
    fullRun(state, "RenderData",
            {{"opacityRandom", 0.5}, {"opacityProfile", linearRamp(1.0f, 0.2f)}}, uniformHair());
}

// The peer: copying the bytes a node writes per strand (argument 1: floats per strand) for
// 1,000,000 strands, at all threads.
void BM_ChannelMemcpy(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0)) * kStrands * sizeof(float);
    const std::vector<float> source(bytes / sizeof(float), 0.5f);
    std::vector<float> target(source.size());
    for (auto _ : state) {
        parallelCopy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
    }
    state.counters["strands/s"] =
        benchmark::Counter(static_cast<double>(kStrands) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

BENCHMARK(BM_HairColorDefaults)->Apply(threadArgs);
BENCHMARK(BM_HairColorTipRandomTexture)->Apply(threadArgs);
BENCHMARK(BM_HairColorTipUniform)->Apply(threadArgs);
BENCHMARK(BM_HairColorTipMixed)->Apply(threadArgs);
BENCHMARK(BM_HairColorIncremental1Percent)->Apply(threadArgs);
BENCHMARK(BM_BandsDefaults)->Apply(threadArgs);
BENCHMARK(BM_BandsLongest)->Apply(threadArgs);
BENCHMARK(BM_BandsIncremental1Percent)->Apply(threadArgs);
BENCHMARK(BM_FeatherColorBarsIridescence)->Apply(threadArgs);
BENCHMARK(BM_RenderDataRandom)->Apply(threadArgs);
// 5: HairColor's defaults; 53: with a tip; 48: Bands; 32: FeatherColor; 16: RenderData.
BENCHMARK(BM_ChannelMemcpy)
    ->ArgName("floats")
    ->Arg(5)
    ->Arg(16)
    ->Arg(32)
    ->Arg(48)
    ->Arg(53)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace velloran
