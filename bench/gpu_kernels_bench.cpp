// The first kernels on the OpenGL engine (EGL surfaceless on Mesa here) against the CPU nodes
// on the same 640k strands of 16 points, the most one 128 MiB llvmpipe binding takes. A GPU
// row times LookEngine::run and finish() of one plan per family with its inputs already
// prepared (a first run before the timed ones sends them), in the per-strand form (0) or the
// per-point one (1), and reports its time over the CPU's at one thread and at all threads
// ("vsCpu1", "vsCpuAll") and what the timed runs uploaded ("uploadMB", 0 when preparation
// reuses everything). The CPU rows time the node at 1 and all threads (0). Two rows more: a
// second identical run's preparation alone, and one constant upload. llvmpipe is a CPU
// rasteriser: the aim is a GPU time within 3x the all-thread CPU's there; on real GPUs the
// ratios are what matters.

#include "bestSeconds.h"
#include "gpu/DragPreview.h"
#include "gpu/FieldProgram.h"
#include "gpu/GLLookEngine.h"
#include "gpu/GLPlatform.h"
#include "gpu/InterpolateInputs.h"
#include "gpu/LookBlock.h"
#include "gpu/LookKind.h"
#include "gpu/LookPlan.h"
#include "gpu/LookTargets.h"
#include "gpu/LookTimings.h"
#include "gpu/compileFieldProgram.h"
#include "gpu/plannerQueries.h"
#include "gpu/tests/GLTestContext.h"
#include "graph/EvalContext.h"
#include "graph/GraphDocument.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"
#include "mesh/ScalpMesh.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/InterpolateGpuHooks.h"
#include "session/GroomSession.h"
#include "strands/Ramp.h"
#include "strands/StrandFrames.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <GL/glcorearb.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

namespace {

using namespace velloran;
using namespace velloran::gpu;

constexpr uint64_t kStrands = 640000;
constexpr uint64_t kPoints = 16;
constexpr uint64_t kAll = kStrands * kPoints;
// The widest point texture llvmpipe makes; 1250 rows hold the 2 x 10.24M texels.
constexpr int kTextureWidth = 16384;
constexpr float kLow = 0.5f;
constexpr float kHigh = 2.0f;

const bool kNoProgramCache = [] {
    ::setenv("VELLORAN_GL_CACHE", "0", 1);
    return true;
}();

// Uneven strands leaning a little along x.
std::shared_ptr<const StrandSet> groom() {
    constexpr float lean = 0.002f;
    auto set = std::make_shared<StrandSet>();
    set->resetUniform(kStrands, kPoints);
    std::vector<uint64_t>& ids = set->ids.mutate(set->arrayMutex);
    for (uint64_t s = 0; s < kStrands; ++s)
        ids[s] = 1000 + s;
    std::vector<Vec3f>& points = set->mutablePoints();
    for (uint64_t s = 0; s < kStrands; ++s) {
        const auto fs = static_cast<float>(s);
        Vec3f p{float(s % 800) * 0.01f, 0.0f, float(s / 800) * 0.01f};
        for (uint64_t k = 0; k < kPoints; ++k) {
            points[s * kPoints + k] = p;
            const auto fk = static_cast<float>(k);
            p += Vec3f{lean + 0.01f * std::sin(fs + fk), 0.05f + 0.01f * float((s + k) % 3),
                       0.01f * std::cos(0.3f * fs + fk)};
        }
    }
    return set;
}

Ramp taper() {
    Ramp ramp;
    ramp.keys = {{0.0f, 1.0f}, {1.0f, 0.3f}};
    return ramp;
}

MapRef lengthTwice() {
    MapRef map;
    map.kind = MapSource::expression;
    map.source = "length*2";
    map.min = kLow;
    map.max = kHigh;
    return map;
}

std::unique_ptr<Operator> node(const std::string& type,
                               const std::vector<std::pair<const char*, ParamValue>>& settings) {
    std::unique_ptr<Operator> op = OperatorRegistry::instance().create(type);
    for (const auto& [name, value] : settings)
        op->params().set(name, value);
    return op;
}

// One family's plan as the viewport would run it.
struct Family {
    LookPlan plan;
    bool all = false;
    bool texture = false;
    // The timing categories of the family's own kernels.
    std::vector<double LookTimings::*> timed;
};

LookNode planned(LookKind kind, int64_t input, uint32_t graphNode) {
    LookNode node;
    node.kind = kindNumber(kind);
    node.input = input;
    node.node = graphNode;
    return node;
}

LookPlan planOf(std::vector<LookNode> nodes) {
    LookPlan plan;
    plan.nodes = std::move(nodes);
    plan.inputs.resize(plan.nodes.size());
    return plan;
}

LookNode lengthNode() {
    LookNode node = planned(LookKind::Length, -1, 1);
    node.values = {0.7f, 0.5f, 0.1f, 0.4f};
    node.seed = 1;
    return node;
}

LookNode widthNode(float width, int64_t input, uint32_t graphNode) {
    LookNode node = planned(LookKind::Width, input, graphNode);
    node.values = {width, 0.3f, 0.0f, 0.0f};
    node.seed = 2;
    node.ramp = taper();
    return node;
}

// Blend toward the uploaded strands from the node's input.
LookNode blendNode(int64_t input, uint32_t graphNode) {
    LookNode node = planned(LookKind::Blend, input, graphNode);
    node.values = {0.4f, 0.0f, 0.0f, 0.0f};
    node.ramp = taper();
    node.hasRamp = true;
    return node;
}

// The engine with the groom uploaded, the program compiled and the point texture made.
struct Rig {
    test::GLTestContext context;
    std::unique_ptr<LookEngine> engine;
    std::shared_ptr<const StrandSet> strands = groom();
    uint32_t texture = 0;
    std::shared_ptr<const FieldProgram> program;

    Rig() {
        if (!context.ok())
            return;
        engine = createGLLookEngine();
        engine->uploadStrands(strands, nullptr, nullptr);
        const MapRef map = lengthTwice();
        FieldAnalysis analysis;
        analysis.map = &map;
        std::string reason;
        program = compileFieldProgram(analysis, *strands, reason);
        makeTexture();
    }
    // The engine deletes its objects on its own context.
    ~Rig() { context.makeCurrent(); }

    void makeTexture() {
        const GLPlatform& platform = glPlatform();
        auto create =
            reinterpret_cast<PFNGLCREATETEXTURESPROC>(platform.getProcAddress("glCreateTextures"));
        auto storage = reinterpret_cast<PFNGLTEXTURESTORAGE2DPROC>(
            platform.getProcAddress("glTextureStorage2D"));
        create(GL_TEXTURE_2D, 1, &texture);
        storage(texture, 1, GL_RGBA32F, kTextureWidth,
                static_cast<int>((2 * kAll + kTextureWidth - 1) / kTextureWidth));
    }

    // The width of node `node` mapped by the program: one value per strand it overwrites.
    MappedValues programmed(std::size_t nodes, std::size_t node) const {
        MappedValues mapped;
        mapped.fields.resize(nodes);
        MappedParam& width = mapped.fields[node].slots[0];
        width.mode = 1;
        width.values = std::make_shared<const std::vector<float>>(kStrands, 0.0f);
        width.program = program;
        mapped.stamp = 1;
        return mapped;
    }

    Family length() const { return {planOf({lengthNode()}), false, false, {&LookTimings::length}}; }
    Family width() const {
        return {planOf({widthNode(0.02f, -1, 1)}), false, false, {&LookTimings::width}};
    }
    Family blend() const {
        return {planOf({lengthNode(), blendNode(0, 2)}), false, false, {&LookTimings::blend}};
    }
    // The Field kernel's time falls into the Width's: it has no timestamp of its own.
    Family field() const {
        Family f{planOf({widthNode(1.0f, -1, 1)}), false, false, {&LookTimings::width}};
        f.plan.mapped = programmed(1, 0);
        return f;
    }
    Family output() const {
        return {planOf({}), true, true, {&LookTimings::lines, &LookTimings::pointTexture}};
    }
    // Every family's node in one chain, as a drag re-runs it.
    Family chain() const {
        Family f{planOf({lengthNode(), widthNode(1.0f, 0, 2), blendNode(1, 3)}), true, true, {}};
        f.plan.mapped = programmed(3, 1);
        return f;
    }

    LookTargets targets(const Family& f) const {
        LookTargets t;
        if (f.texture) {
            t.pointTexture = reinterpret_cast<void*>(uintptr_t{texture});
            t.textureWidth = kTextureWidth;
        }
        return t;
    }

    void run(const Family& f) {
        engine->run(f.plan, f.all, targets(f));
        engine->finish();
    }
};

// Made current on each use: the program's other cases make contexts of their own.
Rig& rig() {
    static Rig r;
    r.context.makeCurrent();
    return r;
}

// --- the CPU's side of each family ---

std::shared_ptr<const StrandSet> evaluated(Operator& op, std::vector<PortValue> inputs) {
    EvalContext context;
    return sharedInput<StrandSet>(op.evaluate(context, inputs));
}

const std::unique_ptr<Operator>& lengthOp() {
    static const auto op =
        node("Length",
             {{"keep", 0.7}, {"fraction", 0.5}, {"trimMin", 0.1}, {"trimMax", 0.4}, {"seed", 1LL}});
    return op;
}

void cpuLength() { benchmark::DoNotOptimize(evaluated(*lengthOp(), {PortValue{rig().strands}})); }

void cpuWidth() {
    static const auto op =
        node("Width", {{"width", 0.02}, {"randomness", 0.3}, {"seed", 2LL}, {"profile", taper()}});
    benchmark::DoNotOptimize(evaluated(*op, {PortValue{rig().strands}}));
}

// As the GPU's plan: a Length, then a Blend of its result toward the strands.
void cpuBlend() {
    static const auto op = node("Blend", {{"mix", 0.4}, {"profile", taper()}});
    const auto trimmed = evaluated(*lengthOp(), {PortValue{rig().strands}});
    benchmark::DoNotOptimize(evaluated(*op, {PortValue{trimmed}, PortValue{rig().strands}}));
}

// A Width whose width the expression maps, read per strand.
void cpuField() {
    static const auto op =
        node("Width",
             {{"width", lengthTwice()}, {"randomness", 0.3}, {"seed", 2LL}, {"profile", taper()}});
    benchmark::DoNotOptimize(evaluated(*op, {PortValue{rig().strands}}));
}

// The frames and texels the output kernels write, by the same arithmetic, into arrays.
void cpuOutput() {
    static std::vector<Vec3f> frames(3 * kAll);
    static std::vector<float> texels(8 * kAll);
    const StrandSet& strands = *rig().strands;
    const float* widths = strands.widths.get().data();
    const Vec3f up{0.0f, 1.0f, 0.0f};
    parallelFor(
        0, kStrands,
        [&](std::size_t s) {
            const Vec3f* p = strands.strandPoints(s);
            for (uint64_t k = 0; k < kPoints; ++k) {
                const uint64_t at = s * kPoints + k;
                const Vec3f d = p[std::min(k + 1, kPoints - 1)] - p[k == 0 ? 0 : k - 1];
                const Vec3f t = normalized(d);
                Vec3f side = cross(t, up);
                if (length(side) < 0.0001f)
                    side = anyPerpendicular(t);
                const Vec3f normal = up - t * (0.5f * dot(up, t));
                frames[3 * at] = length(normal) > 0.0001f ? normalized(normal) : up;
                frames[3 * at + 1] = t;
                frames[3 * at + 2] = normalized(side);
                const float l = length(d);
                const Vec3f tangent = l > 1e-12f ? d / l : Vec3f{0, 1, 0};
                float* texel = texels.data() + 8 * at;
                const float values[8] = {p[k].x,    p[k].y,    p[k].z,    float(s),
                                         tangent.x, tangent.y, tangent.z, widths[at]};
                std::copy(std::begin(values), std::end(values), texel);
            }
        },
        1024);
    benchmark::DoNotOptimize(texels.data());
}

bool perPoint(const benchmark::State& state) { return state.range(0) != 0; }

// Times `run` (a run and finish() with its inputs prepared) against the CPU's seconds at one
// thread and at all threads, with the GPU's timestamps of the `timed` categories.
void timeRuns(benchmark::State& state, LookEngine& engine, const std::function<void()>& run,
              const std::vector<double LookTimings::*>& timed, double cpu1, double cpuAll) {
    run();
    double seconds = 0.0;
    double uploaded = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        uploaded += engine.uploadedMegabytes;
    }
    const auto iterations = static_cast<double>(state.iterations());
    const double gpu = seconds / iterations;
    state.counters["vsCpu1"] = gpu / cpu1;
    state.counters["vsCpuAll"] = gpu / cpuAll;
    state.counters["cpu1Ms"] = 1e3 * cpu1;
    state.counters["cpuAllMs"] = 1e3 * cpuAll;
    state.counters["uploadMB"] = uploaded / iterations;
    // The GPU's timestamps of the last run: the whole run and the family's own kernels.
    const LookTimings timings = engine.timings(true);
    double kernels = 0.0;
    for (double LookTimings::*category : timed)
        kernels += timings.*category;
    state.counters["gpuRunMs"] = timings.total;
    state.counters["kernelMs"] = kernels;
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(kAll),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void timeGpu(benchmark::State& state, const std::function<Family(const Rig&)>& family,
             const std::function<void()>& cpu) {
    Rig& r = rig();
    if (!r.engine) {
        state.SkipWithError(r.context.reason().c_str());
        return;
    }
    r.engine->setPointsMode(perPoint(state));
    const Family f = family(r);
    timeRuns(
        state, *r.engine, [&] { r.run(f); }, f.timed, bench::bestSeconds(1, cpu, 2),
        bench::bestSeconds(0, cpu, 3));
}

void timeCpu(benchmark::State& state, const std::function<void()>& cpu) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    cpu();
    for (auto _ : state)
        cpu();
    setThreadCount(0);
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(kAll),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void BM_gpuLength(benchmark::State& state) {
    timeGpu(
        state, [](const Rig& r) { return r.length(); }, cpuLength);
}
void BM_gpuWidth(benchmark::State& state) {
    timeGpu(
        state, [](const Rig& r) { return r.width(); }, cpuWidth);
}
void BM_gpuLengthBlend(benchmark::State& state) {
    timeGpu(
        state, [](const Rig& r) { return r.blend(); }, cpuBlend);
}
void BM_gpuWidthByProgram(benchmark::State& state) {
    timeGpu(
        state, [](const Rig& r) { return r.field(); }, cpuField);
}
void BM_gpuOutputWithTexture(benchmark::State& state) {
    timeGpu(
        state, [](const Rig& r) { return r.output(); }, cpuOutput);
}
BENCHMARK(BM_gpuLength)
    ->Arg(0)
    ->ArgName("perPoint")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gpuWidth)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("perPoint")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gpuLengthBlend)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("perPoint")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gpuWidthByProgram)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("perPoint")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gpuOutputWithTexture)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("perPoint")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A drag's second run of the same chain: the preparation finds every input in place.
void BM_gpuPrepareSecondRun(benchmark::State& state) {
    Rig& r = rig();
    if (!r.engine) {
        state.SkipWithError(r.context.reason().c_str());
        return;
    }
    r.engine->setPointsMode(true);
    const Family f = r.chain();
    r.run(f);
    double uploaded = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(r.engine->prepareInputs(f.plan));
        uploaded += r.engine->uploadedMegabytes;
    }
    state.counters["uploadMB"] = uploaded / static_cast<double>(state.iterations());
}
BENCHMARK(BM_gpuPrepareSecondRun)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One run's constant blocks in one upload.
void BM_gpuConstantUpload(benchmark::State& state) {
    Rig& r = rig();
    if (!r.engine) {
        state.SkipWithError(r.context.reason().c_str());
        return;
    }
    const std::vector<LookBlock> blocks(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        r.engine->uploadConstants(blocks.data(), blocks.size(), sizeof(LookBlock));
    r.engine->finish();
}
BENCHMARK(BM_gpuConstantUpload)
    ->Arg(1)
    ->Arg(8)
    ->ArgName("blocks")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_cpuLength(benchmark::State& state) { timeCpu(state, cpuLength); }
void BM_cpuWidth(benchmark::State& state) { timeCpu(state, cpuWidth); }
void BM_cpuLengthBlend(benchmark::State& state) { timeCpu(state, cpuBlend); }
void BM_cpuWidthByExpression(benchmark::State& state) { timeCpu(state, cpuField); }
void BM_cpuOutput(benchmark::State& state) { timeCpu(state, cpuOutput); }
BENCHMARK(BM_cpuLength)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("threads")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cpuWidth)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("threads")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cpuLengthBlend)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("threads")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cpuWidthByExpression)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("threads")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cpuOutput)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("threads")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// --- the kernels of a groom grown by Interpolate ---

// The grown groom's side: 640k strands scattered on a plane of 800 x 800 units, resampled to
// 16 points and grown from 100 x 100 guides, four blended per strand.
constexpr int kGuideRows = 100;
constexpr float kPlane = 4.0f; // half side
constexpr uint32_t kMovedGuide = kGuideRows * kGuideRows / 2 + kGuideRows / 2;

std::shared_ptr<ScalpMesh> grownPlane() {
    return std::make_shared<ScalpMesh>(
        std::vector<Vec3f>{
            {-kPlane, 0, -kPlane}, {kPlane, 0, -kPlane}, {kPlane, 0, kPlane}, {-kPlane, 0, kPlane}},
        std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {0, 3, 2}});
}

// Guides rising and leaning along x; guide `moved` shifted by `by`.
std::string grownGuides(const ScalpMesh& plane, uint32_t moved, Vec3f by) {
    GuideHierarchy guides;
    const uint32_t group = guides.addGroup("primary", 0);
    for (int i = 0; i < kGuideRows; ++i)
        for (int j = 0; j < kGuideRows; ++j) {
            const float step = 2.0f * (kPlane - 0.05f) / float(kGuideRows - 1);
            Vec3f p{-kPlane + 0.05f + step * float(i), 0.0f, -kPlane + 0.05f + step * float(j)};
            if (uint32_t(i * kGuideRows + j) == moved)
                p += by;
            std::vector<Vec3f> points;
            for (int k = 0; k < 16; ++k)
                points.push_back(p + Vec3f{0.01f * float(k), 0.03f * float(k), 0.0f});
            guides.addGuide(group, std::move(points), TubeSpec{});
        }
    guides.refresh(&plane);
    return writeGuideHierarchy(guides);
}

// What one grown row runs: the Interpolate with or without clearance, or one node after it.
enum class Grown { interpolate, clearance, clump, noise, gravity, part };

struct GrownKernel {
    const char* node;  // the node dragged: the plan runs from it to the output
    const char* type;  // its type, or null for the Interpolate itself
    const char* param; // the number dragged
    double value;
    std::vector<double LookTimings::*> timed;
};

GrownKernel grownKernel(Grown g) {
    switch (g) {
    case Grown::interpolate:
        return {"interpolate", nullptr, "limitDistance", 0.0, {&LookTimings::interpolate}};
    case Grown::clearance:
        return {"interpolate",
                nullptr,
                "limitDistance",
                0.0,
                {&LookTimings::interpolate, &LookTimings::clearance}};
    case Grown::clump:
        return {"clump", "Clump", "strength", 0.7, {&LookTimings::clump}};
    case Grown::noise:
        return {"noise", "Noise", "amplitude", 0.2, {&LookTimings::noise}};
    case Grown::gravity:
        return {"gravity", "Gravity", "strength", 1.0, {&LookTimings::gravity}};
    case Grown::part:
        return {"part", "Part", "strength", 1.0, {&LookTimings::part}};
    }
    return {};
}

// scalp -> scatter -> resample -> interpolate (the guides, the scalp) [-> the row's node] -> output
std::string grownGraph(Grown g, double value) {
    using nlohmann::json;
    const GrownKernel k = grownKernel(g);
    const auto link = [](const std::string& from, const std::string& to, const std::string& in) {
        return json{{"from", from}, {"to", to}, {"input", in}};
    };
    json interpolate = {{"neighbors", 4}, {"keepClearance", g != Grown::interpolate}};
    if (!k.type)
        interpolate[k.param] = value;
    json nodes = json::array({
        {{"name", "scalp"}, {"type", "Scalp"}, {"params", json::object()}},
        {{"name", "scatter"},
         {"type", "Scatter"},
         {"params", {{"density", double(kStrands) / (4.0 * kPlane * kPlane)}}}},
        {{"name", "resample"}, {"type", "Resample"}, {"params", {{"segments", kPoints - 1}}}},
        {{"name", "guides"}, {"type", "Guides"}, {"params", json::object()}},
        {{"name", "interpolate"}, {"type", "Interpolate"}, {"params", interpolate}},
    });
    json links = json::array(
        {link("scalp", "scatter", "scalp"), link("scatter", "resample", "strands"),
         link("resample", "interpolate", "strands"), link("guides", "interpolate", "guides"),
         link("scalp", "interpolate", "scalp")});
    std::string last = "interpolate";
    if (k.type) {
        nodes.push_back({{"name", k.node}, {"type", k.type}, {"params", {{k.param, value}}}});
        links.push_back(link(last, k.node, "strands"));
        last = k.node;
    }
    nodes.push_back({{"name", "output"}, {"type", "Output"}, {"params", json::object()}});
    links.push_back(link(last, "output", "strands"));
    return json{{"version", 1}, {"nodes", nodes}, {"connections", links}, {"output", "output"}}
        .dump();
}

// One session whose graph is the last row's, evaluated on the CPU, and its planned drag.
struct GrownRig {
    GroomSession session;
    std::shared_ptr<ScalpMesh> plane = grownPlane();
    std::unique_ptr<LookEngine> engine;
    std::optional<Grown> shown;
    DragPreview preview;
    LookRun run;
    std::map<Grown, std::pair<double, double>> cpuSeconds;

    GrownRig() {
        session.setScalp(plane);
        session.setGuideData(grownGuides(*plane, ~0u, {}));
        if (rig().engine)
            engine = createGLLookEngine();
    }
    // Its engine deletes its objects on the rig's context, which rig() makes current.
    ~GrownRig() { rig(); }

    void evaluate(Grown g, double value) {
        session.setGraphText(grownGraph(g, value));
        if (session.evaluateFrame({}).strands == nullptr || session.lastError())
            throw std::runtime_error("the grown groom's CPU evaluation failed");
    }

    // Plans the row's drag on a fresh preview and uploads its start strands in full.
    void plan(Grown g) {
        const GrownKernel k = grownKernel(g);
        if (shown != g)
            evaluate(g, k.value);
        shown = g;
        preview.reset();
        replan(g);
        preview.run(*engine, run, session.lastResult().scalp.get(), false);
    }

    void replan(Grown g) {
        const GrownKernel k = grownKernel(g);
        const GraphDocument* doc = session.lastUsedGraph();
        const DragPreview::ShownStrands strands = [doc] {
            return cachedStrands(*doc, doc->output);
        };
        std::string reason;
        if (!preview.begin(session, strands, {{k.node, {{k.param, k.value}}}}, PlanMode::Drag, run,
                           reason))
            throw std::runtime_error("the drag was refused: " + reason);
    }

    void runPlan() {
        engine->run(run.plan, false, LookTargets{});
        engine->finish();
    }

    // The CPU's drag: the graph evaluated again from the dragged node down, at 1 and all
    // threads, the dragged number nudged each time so nothing is kept.
    std::pair<double, double> cpu(Grown g) {
        if (const auto found = cpuSeconds.find(g); found != cpuSeconds.end())
            return found->second;
        const GrownKernel k = grownKernel(g);
        double value = k.value;
        const auto evaluation = [&] { evaluate(g, value += 1e-4); };
        const std::pair<double, double> seconds{bench::bestSeconds(1, evaluation, 2),
                                                bench::bestSeconds(0, evaluation, 3)};
        evaluate(g, k.value);
        return cpuSeconds[g] = seconds;
    }
};

GrownRig& grownRig() {
    static GrownRig r;
    rig();
    return r;
}

void timeGrown(benchmark::State& state, Grown g) {
    GrownRig& r = grownRig();
    if (!r.engine) {
        state.SkipWithError(rig().context.reason().c_str());
        return;
    }
    const auto [cpu1, cpuAll] = r.cpu(g);
    r.engine->setPointsMode(perPoint(state));
    r.plan(g);
    timeRuns(
        state, *r.engine, [&] { r.runPlan(); }, grownKernel(g).timed, cpu1, cpuAll);
    state.counters["strands"] = static_cast<double>(r.run.start->strandCount());
    state.counters["walkPartial"] = static_cast<double>(r.engine->walkReport.partial);
}

void BM_gpuInterpolate(benchmark::State& state) { timeGrown(state, Grown::interpolate); }
void BM_gpuInterpolateClearance(benchmark::State& state) { timeGrown(state, Grown::clearance); }
void BM_gpuClump(benchmark::State& state) { timeGrown(state, Grown::clump); }
void BM_gpuNoise(benchmark::State& state) { timeGrown(state, Grown::noise); }
void BM_gpuGravity(benchmark::State& state) { timeGrown(state, Grown::gravity); }
void BM_gpuPart(benchmark::State& state) { timeGrown(state, Grown::part); }
void grownArgs(benchmark::internal::Benchmark* b) {
    b->Arg(0)->Arg(1)->ArgName("perPoint")->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_gpuInterpolate)->Apply(grownArgs);
BENCHMARK(BM_gpuInterpolateClearance)->Apply(grownArgs);
BENCHMARK(BM_gpuClump)->Apply(grownArgs);
BENCHMARK(BM_gpuNoise)->Apply(grownArgs);
BENCHMARK(BM_gpuGravity)->Apply(grownArgs);
BENCHMARK(BM_gpuPart)->Apply(grownArgs);

// The first run of the Interpolate with clearance (every strand walked) and, timed, the
// unchanged runs after it, which keep the walked strands.
void BM_gpuInterpolateClearanceWalkReuse(benchmark::State& state) {
    GrownRig& r = grownRig();
    if (!r.engine) {
        state.SkipWithError(rig().context.reason().c_str());
        return;
    }
    r.engine->setPointsMode(true);
    r.plan(Grown::clearance);
    const auto start = std::chrono::steady_clock::now();
    r.runPlan();
    state.counters["firstRunMs"] =
        1e3 * std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["firstGuidesWalked"] = static_cast<double>(r.engine->walkReport.guidesToWalk);
    for (auto _ : state) {
        const auto at = std::chrono::steady_clock::now();
        r.runPlan();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - at).count());
    }
    state.counters["walkPartial"] = static_cast<double>(r.engine->walkReport.partial);
    state.counters["guidesWalked"] = static_cast<double>(r.engine->walkReport.guidesToWalk);
}
BENCHMARK(BM_gpuInterpolateClearanceWalkReuse)->UseManualTime()->Unit(benchmark::kMillisecond);

// The preparation of the Interpolate with clearance: a full pack on a fresh engine (arg 0),
// and the repack after one guide was dragged and the drag planned again (arg 1). The CPU's
// evaluation and the planning between timed preparations are not timed.
void BM_gpuInterpolatePack(benchmark::State& state) {
    GrownRig& r = grownRig();
    if (!r.engine) {
        state.SkipWithError(rig().context.reason().c_str());
        return;
    }
    const bool drag = state.range(0) != 0;
    r.engine->setPointsMode(true);
    r.plan(Grown::clearance);
    r.runPlan();
    double uploaded = 0.0;
    double repacked = 0.0;
    double cpuRebound = 0.0;
    int moves = 0;
    for (auto _ : state) {
        const std::vector<std::shared_ptr<const BindingChunk>> before =
            r.engine->nodeUploads[0].interpolate.pack.groups;
        const std::shared_ptr<const Binding> bound =
            r.run.plan.inputs.front().interpolate->binding->binding;
        if (drag) {
            const Vec3f by{(++moves % 2) ? 0.02f : 0.0f, 0.0f, 0.0f};
            r.session.setGuideData(grownGuides(*r.plane, kMovedGuide, by));
            // The graph stays: the Interpolate binds again only near the moved root.
            r.session.evaluateFrame({});
            r.replan(Grown::clearance);
            r.preview.run(*r.engine, r.run, r.session.lastResult().scalp.get(), true);
        } else {
            r.engine = createGLLookEngine();
            r.engine->setPointsMode(true);
            r.preview.run(*r.engine, r.run, r.session.lastResult().scalp.get(), false);
        }
        state.SetIterationTime(r.engine->prepareInputs(r.run.plan) * 1e-3);
        uploaded += r.engine->uploadedMegabytes;
        const Binding& rebound = *r.run.plan.inputs.front().interpolate->binding->binding;
        for (std::size_t g = 0; g < rebound.chunks.size(); ++g)
            cpuRebound += g >= bound->chunks.size() || rebound.chunks[g] != bound->chunks[g];
        const auto& after = r.engine->nodeUploads[0].interpolate.pack.groups;
        for (std::size_t g = 0; g < after.size(); ++g)
            repacked += g >= before.size() || after[g] != before[g] ? 1.0 : 0.0;
        r.runPlan();
    }
    state.counters["uploadMB"] = uploaded / static_cast<double>(state.iterations());
    if (drag) {
        state.counters["repackedGroups"] = repacked / static_cast<double>(state.iterations());
        state.counters["cpuReboundGroups"] = cpuRebound / static_cast<double>(state.iterations());
    }
    state.counters["groups"] =
        static_cast<double>(r.engine->nodeUploads[0].interpolate.pack.groups.size());
    r.session.setGuideData(grownGuides(*r.plane, ~0u, {}));
    r.shown.reset();
}
BENCHMARK(BM_gpuInterpolatePack)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("draggedGuide")
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
