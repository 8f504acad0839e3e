// Collide on the OpenGL engine (EGL surfaceless on Mesa here) against the CPU Collide node on
// the same 640k strands of 16 points, the most one 128 MiB llvmpipe binding takes: strands
// rooted on a 50k-triangle sphere running along it, every other one sinking into it, collided
// with the sphere alone (1 mesh) or with it and a 50k-triangle collider sunk into its top (2),
// smoothing 0 or 0.5. A GPU row times LookEngine::run of a one-node plan and finish() with the
// strands already uploaded; it reports the Collide dispatches' GPU time ("collideMs") and its
// time over the CPU node's at one thread and at all threads ("vsCpu1", "vsCpuAll"). The CPU
// rows time the node at 1 and all threads (0). Run it again with LP_NUM_THREADS=1 for llvmpipe
// on one thread. llvmpipe shares the CPU's cores: the aim there is a GPU time within 4x the
// all-thread CPU's.

#include "bestSeconds.h"
#include "gpu/CollideInputs.h"
#include "gpu/GLLookEngine.h"
#include "gpu/LookInputs.h"
#include "gpu/LookKind.h"
#include "gpu/LookPlan.h"
#include "gpu/LookTimings.h"
#include "gpu/tests/GLTestContext.h"
#include "graph/EvalContext.h"
#include "graph/GraphDocument.h"
#include "graph/GraphNode.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "mesh/ScalpMesh.h"
#include "mesh/tests/collisionMeshes.h"
#include "sphereRunningStrands.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>

namespace {

using namespace velloran;
using namespace velloran::gpu;

constexpr uint64_t kStrands = 640000;
constexpr uint64_t kPoints = 16;
constexpr double kOffset = 0.05;
constexpr double kMaxDepth = 3.0;
constexpr int32_t kIterations = 2;

const bool kNoProgramCache = [] {
    ::setenv("VELLORAN_GL_CACHE", "0", 1);
    return true;
}();

const std::shared_ptr<const ScalpMesh>& scalp() {
    static const auto mesh = collisiontest::makeSphere(1.0f, 160, 157); // 49,920 triangles
    return mesh;
}

const std::shared_ptr<const ScalpMesh>& collider() {
    static const auto mesh = collisiontest::makeSphere(0.5f, 160, 157, {0.0f, 0.3f, 1.05f});
    return mesh;
}

const std::shared_ptr<const StrandSet>& groom() {
    static const auto strands = bench::sphereRunningStrands(*scalp(), kStrands, kPoints);
    return strands;
}

struct Case {
    int meshes;
    double smoothing;
};

Case caseOf(const benchmark::State& state) {
    return {static_cast<int>(state.range(0)), static_cast<double>(state.range(1)) / 10.0};
}

// The CPU node over the case's meshes, as the graph evaluates it.
struct CpuCollide {
    std::unique_ptr<Operator> op;
    std::vector<PortValue> inputs;

    explicit CpuCollide(const Case& c) : op(OperatorRegistry::instance().create("Collide")) {
        op->params().set("offset", kOffset);
        op->params().set("maxDepth", kMaxDepth);
        op->params().set("smoothing", c.smoothing);
        op->params().set("iterations", static_cast<long long>(kIterations));
        inputs = {PortValue{groom()}, PortValue{scalp()}};
        if (c.meshes == 2)
            inputs.push_back(PortValue{collider()});
    }

    void run() {
        EvalContext context;
        benchmark::DoNotOptimize(op->evaluate(context, inputs));
    }
};

// A one-node plan numbered as eligibility numbers a Collide, lowered by the planner's builder
// over a graph holding the meshes at the node's scalp and collider inputs.
LookPlan collidePlan(const Case& c, LookInputs& cache, std::string& reason) {
    GraphDocument doc;
    const uint32_t collide = doc.graph.addNode("Collide");
    doc.graph.setNodeName(collide, "collide");
    const auto attach = [&](const std::shared_ptr<const ScalpMesh>& mesh, std::size_t slot) {
        const uint32_t id = doc.graph.addNode("Scalp");
        doc.graph.connect(id, collide, slot);
        GraphNode& held = doc.graph.node(id);
        held.cachedOutputs = {PortValue{mesh}};
        held.hasResult = true;
    };
    attach(scalp(), 1);
    if (c.meshes == 2)
        attach(collider(), 2);
    LookNode node;
    node.kind = kindNumber(LookKind::Collide);
    node.node = collide;
    node.values = {float(kOffset), float(kMaxDepth), float(kMaxDepth * 1.001 + 1e-6), 0.0f};
    node.values2 = {0.0f, float(c.smoothing), 0.0f, 0.0f};
    node.flags[0] = kIterations;
    LookPlan plan;
    plan.nodes = {node};
    plan.inputs.resize(1);
    plan.mapped.fields.resize(1);
    plan.mapped.stamp = 1;
    if (!lowerCollide(cache, doc, node, plan.inputs[0], reason))
        plan.nodes.clear();
    return plan;
}

void setPointRate(benchmark::State& state) {
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(kStrands * kPoints),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void BM_gpuCollide(benchmark::State& state) {
    static test::GLTestContext context;
    if (!context.ok()) {
        state.SkipWithError(context.reason().c_str());
        return;
    }
    // The program's other cases make contexts of their own.
    context.makeCurrent();
    const Case c = caseOf(state);
    LookInputs cache;
    std::string reason;
    const LookPlan plan = collidePlan(c, cache, reason);
    if (plan.nodes.empty()) {
        state.SkipWithError(reason.c_str());
        return;
    }
    std::unique_ptr<LookEngine> engine = createGLLookEngine();
    engine->uploadStrands(groom(), scalp().get(), nullptr);
    const auto run = [&] {
        engine->run(plan, false, {});
        engine->finish();
    };
    run();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    const double gpu = seconds / static_cast<double>(state.iterations());
    state.counters["collideMs"] = engine->timings(true).collide;
    CpuCollide cpu(c);
    cpu.run();
    state.counters["vsCpu1"] = gpu / bench::bestSeconds(
                                         1, [&] { cpu.run(); }, 1);
    state.counters["vsCpuAll"] = gpu / bench::bestSeconds(
                                           0, [&] { cpu.run(); }, 3);
    setPointRate(state);
}

void BM_cpuCollide(benchmark::State& state) {
    CpuCollide cpu(caseOf(state));
    setThreadCount(static_cast<std::size_t>(state.range(2)));
    cpu.run();
    for (auto _ : state)
        cpu.run();
    setThreadCount(0);
    setPointRate(state);
}

// Meshes 1 or 2, smoothing in tenths.
void gpuArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"meshes", "smoothing10"})->Args({1, 0})->Args({1, 5})->Args({2, 0})->Args({2, 5});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

void cpuArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"meshes", "smoothing10", "threads"});
    for (const int64_t meshes : {1, 2})
        for (const int64_t smoothing : {0, 5})
            for (const int64_t threads : {1, 0})
                b->Args({meshes, smoothing, threads});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_gpuCollide)->Apply(gpuArgs);
BENCHMARK(BM_cpuCollide)->Apply(cpuArgs);

} // namespace
