// SelfCollide and Static on the OpenGL look engine beside the CPU nodes: 8,192 strands of 16
// points rising in 16 converging tufts from a 50k-triangle scalp with its floor, below the
// nodes' 8,192 strands so that both sides splat every segment with weight 1. The CPU nodes run at
// 1 thread and at all threads (argument 0); the GPU sequence of each node (its grid passes as
// the run records them) is timed with `finish` and the 72-byte read-back of the grid's overflow
// words, and its GridSor sweeps alone. Run the binary once with LP_NUM_THREADS=1 and once without
// for llvmpipe's two thread counts; the ratio that matters is GPU against the all-thread CPU.

#include "gpu/GLLookEngine.h"
#include "gpu/HairGridInputs.h"
#include "gpu/KernelNames.h"
#include "gpu/LookEngine.h"
#include "gpu/LookKind.h"
#include "gpu/LookSlots.h"
#include "gpu/tests/GLTestContext.h"
#include "gpu/tests/hairGridDispatch.h"
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/ParamSet.h"
#include "mesh/ScalpMesh.h"
#include "simulation/HairGridGpuInputs.h"
#include "strands/StrandSet.h"

#include "operatorBench.h"
#include "uvGridScalp.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace velloran {
namespace {

using gpu::test::HairGridSequence;

constexpr uint64_t kStrands = 8192;
constexpr int kPoints = 16;
constexpr double kPacking = 0.1;

// The scalp over the unit square and the tufts on it, each strand drawn in toward its tuft's
// centre as it rises.
struct Scene {
    std::shared_ptr<const ScalpMesh> scalp = bench::uvGridScalp(158);
    std::shared_ptr<const StrandSet> strands;
    GraphInputs inputs;

    static Scene& get() {
        static Scene scene;
        return scene;
    }

private:
    Scene() {
        auto set = std::make_shared<StrandSet>();
        const int side = 91; // 8,281 places, the first 8,192 taken
        for (uint64_t s = 0; s < kStrands; ++s) {
            const float u = (static_cast<float>(s % side) + 0.5f) / side;
            const float v = (static_cast<float>(s / side) + 0.5f) / side;
            const Vec3f root = scalp->closestPoint({u, v, 1.0f}, 2.0f).position;
            const Vec3f centre{(std::floor(u * 4.0f) + 0.5f) / 4.0f,
                               (std::floor(v * 4.0f) + 0.5f) / 4.0f, 0.0f};
            std::vector<Vec3f> line(kPoints);
            for (int k = 0; k < kPoints; ++k) {
                const float t = static_cast<float>(k) / (kPoints - 1);
                const Vec3f in = (centre - Vec3f{root.x, root.y, 0.0f}) * (0.7f * t * t);
                line[k] = root + in + Vec3f{0.0f, 0.0f, 0.5f * t};
            }
            set->addStrand(1000 + 3 * s, line, {}, StrandRoot{});
        }
        strands = std::move(set);
        inputs.set("scalp", scalp, 1);
    }
};

void cpuNode(benchmark::State& state, const char* type) {
    const bench::BenchThreads threads(state);
    Scene& scene = Scene::get();
    const auto node =
        bench::configuredNode(type, std::string(type) == "SelfCollide"
                                        ? std::vector<bench::Setting>{{"packing", kPacking}}
                                        : std::vector<bench::Setting>{});
    EvalContext context;
    context.inputs = &scene.inputs;
    const std::vector<PortValue> inputs = {scene.strands};
    node->evaluate(context, inputs);
    for (auto _ : state)
        benchmark::DoNotOptimize(node->evaluate(context, inputs));
}

void BM_CpuSelfCollide(benchmark::State& state) { cpuNode(state, "SelfCollide"); }
void BM_CpuStatic(benchmark::State& state) { cpuNode(state, "Static"); }

// The engine with the grid kernels compiled and one node's sequence prepared.
struct GpuNode {
    gpu::test::GLTestContext context;
    std::unique_ptr<gpu::LookEngine> engine = gpu::createGLLookEngine();
    HairGridSequence sequence;

    explicit GpuNode(const char* type) {
        for (int k = gpu::kernel::GridClear; k <= gpu::kernel::StaticPush; ++k)
            engine->kernelReady(k, true);
        Scene& scene = Scene::get();
        auto layout = std::make_shared<HairGridLayout>();
        std::string message;
        hairGridGpuInputs(type, *scene.strands, scene.scalp, *layout, message);
        gpu::HairGridInputs inputs;
        inputs.floor = binTrianglesToGrid(*scene.scalp, layout->cellSize, layout->floorBand);
        inputs.layout = std::move(layout);
        gpu::LookNode node;
        const bool self = std::string(type) == "SelfCollide";
        node.kind = gpu::kindNumber(self ? gpu::LookKind::SelfCollide : gpu::LookKind::Static);
        const auto defaults = bench::configuredNode(type, {});
        node.ramp = defaults->params().getRamp("profile", Ramp(1.0f));
        node.hasRamp = true;
        node.values[0] = static_cast<float>(defaults->params().getNumber("strength", 1.0));
        node.values[1] = self ? static_cast<float>(kPacking)
                              : static_cast<float>(defaults->params().getNumber("randomness", 0.5));
        if (self) {
            const auto threshold = static_cast<uint64_t>(std::ceil(kPacking * 0x1p32));
            node.flags2[0] = static_cast<uint32_t>(threshold);
            node.flags2[1] = static_cast<uint32_t>(threshold >> 32);
        }
        sequence =
            gpu::test::prepareHairGrid(*engine, scene.strands, scene.scalp.get(), node, inputs);
    }
};

void gpuNode(benchmark::State& state, const char* type, bool sweepsOnly) {
    GpuNode gpuNode(type);
    gpu::LookEngine& engine = *gpuNode.engine;
    const HairGridSequence& sequence = gpuNode.sequence;
    gpu::test::executeHairGrid(engine, sequence);
    engine.finish();
    for (auto _ : state) {
        if (sweepsOnly) {
            for (std::size_t c = gpu::test::commandOf(sequence, gpu::kernel::GridSor);
                 c < sequence.commands.size();
                 c = gpu::test::commandOf(sequence, gpu::kernel::GridSor, c + 1))
                gpu::test::executeHairGrid(engine, sequence, c, c + 1);
            engine.finish();
        } else {
            gpu::test::executeHairGrid(engine, sequence);
            benchmark::DoNotOptimize(engine.readBuffer(gpu::slot::nodeBuffer(0, 1), 72));
        }
    }
    const gpu::test::HairGridResult r = gpu::test::readHairGrid(engine, sequence);
    state.counters["blocks"] = r.activeBlocks(sequence.reserve);
    state.counters["unknowns"] = r.gridWords[26] + r.gridWords[27];
}

void BM_GpuSelfCollide(benchmark::State& state) { gpuNode(state, "SelfCollide", false); }
void BM_GpuSelfCollideSweeps(benchmark::State& state) { gpuNode(state, "SelfCollide", true); }
void BM_GpuStatic(benchmark::State& state) { gpuNode(state, "Static", false); }
void BM_GpuStaticSweeps(benchmark::State& state) { gpuNode(state, "Static", true); }

BENCHMARK(BM_CpuSelfCollide)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GpuSelfCollide)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GpuSelfCollideSweeps)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpuStatic)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GpuStatic)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GpuStaticSweeps)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace velloran
