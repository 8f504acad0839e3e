// The Direct3D 11 look engine over our OpenGL-backed layer beside the OpenGL engine on the same
// context, both running the chain Interpolate -> Clump -> Noise -> Curl -> Output (chain 0) and
// the same with SelfCollide before the output (chain 1), planned per drag value of the
// Interpolate's "limitDistance" over 100k and 640k strands of 16 points. Timed: LookEngine::run
// + finish per value (the planning is not); counter totalMs is the run's GPU total. The layer
// carries out the same programs, so D3D11 over OpenGL adds only its binding work: the goal is
// at most 1.05 x the OpenGL row. Run once with LP_NUM_THREADS=1 and once without (the label
// names it); chain 1 at 640k only with every llvmpipe thread, as one thread may outlast the
// engine's 5 s wait.

#include "interpolateChainGroom.h"

#include "gpu/DragPreview.h"
#include "gpu/GLLookEngine.h"
#include "gpu/KernelNames.h"
#include "gpu/LookRun.h"
#include "gpu/LookTargets.h"
#include "gpu/LookTimings.h"
#include "gpu/d3d11/D3D11LookEngine.h"
#include "gpu/d3d11/GLDevice.h"
#include "gpu/d3d11/Ref.h"
#include "gpu/tests/GLTestContext.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace velloran {
namespace {

using bench::GrownChain;
using bench::InterpolateGroom;

enum class Engine : int64_t { openGL = 0, d3d11 = 1 };

InterpolateGroom& groomOf(int64_t strands, GrownChain chain) {
    // One groom of 640k strands at a time.
    static std::pair<int64_t, GrownChain> made{0, GrownChain::curled};
    static std::unique_ptr<InterpolateGroom> groom;
    if (!groom || made != std::make_pair(strands, chain)) {
        groom.reset();
        groom = std::make_unique<InterpolateGroom>(strands, chain);
        made = {strands, chain};
    }
    return *groom;
}

// The engine under test on the current context; the layer device, declared first, outlives it.
struct EngineRig {
    gpu::d3d11::Ref<gpu::d3d11::ID3D11Device> device;
    std::unique_ptr<gpu::LookEngine> engine;

    explicit EngineRig(Engine which) {
        if (which == Engine::openGL) {
            engine = gpu::createGLLookEngine();
            for (int k = 0; k < gpu::kernelCount; ++k)
                engine->kernelReady(k, true);
            return;
        }
        device = gpu::d3d11::Ref<gpu::d3d11::ID3D11Device>(gpu::d3d11::createGLDevice());
        if (!device)
            throw std::runtime_error("the layer made no device");
        engine = gpu::createD3D11LookEngine(device.get());
    }
};

bool planValue(gpu::DragPreview& preview, const InterpolateGroom& groom, double limit,
               gpu::LookRun& run, std::string& reason) {
    const gpu::DragValues values = {{"interpolate", {{"limitDistance", limit}}}};
    return preview.begin(groom.session, groom.shown(), values, gpu::PlanMode::Drag, run, reason);
}

void BM_ChainPerDragValue(benchmark::State& state) {
    const auto strands = state.range(0);
    const auto chain = static_cast<GrownChain>(state.range(1));
    const auto which = static_cast<Engine>(state.range(2));
    const char* threads = std::getenv("LP_NUM_THREADS");
    if (threads)
        state.SetLabel(std::string("LP_NUM_THREADS=") + threads);
    if (chain == GrownChain::selfCollided && strands > 100000 && threads) {
        state.SkipWithError("SelfCollide at 640k runs on every llvmpipe thread only");
        return;
    }
    gpu::test::GLTestContext context;
    if (!context.ok()) {
        state.SkipWithError(context.reason().c_str());
        return;
    }
    try {
        InterpolateGroom& groom = groomOf(strands, chain);
        EngineRig rig(which);
        gpu::LookEngine& engine = *rig.engine;
        const ScalpMesh* scalp = groom.session.scalp().get();
        gpu::DragPreview preview;
        gpu::LookRun run;
        std::string reason;
        double limit = 0.0;
        if (!planValue(preview, groom, limit, run, reason))
            throw std::runtime_error("begin refused: " + reason);
        engine.uploadStrands(run.start, scalp, nullptr);
        // The first run uploads every input; the timed ones see only the value change.
        engine.run(run.plan, false, gpu::LookTargets{});
        engine.finish();
        double totalMs = 0.0;
        int64_t timed = 0;
        for (auto _ : state) {
            if (!planValue(preview, groom, limit += 0.001, run, reason))
                throw std::runtime_error("begin refused: " + reason);
            engine.uploadStrands(run.start, scalp, nullptr);
            const auto start = std::chrono::steady_clock::now();
            engine.run(run.plan, false, gpu::LookTargets{});
            engine.finish();
            state.SetIterationTime(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            const gpu::LookTimings timings = engine.timings(true);
            if (timings.valid) {
                totalMs += timings.total;
                ++timed;
            }
        }
        if (timed > 0)
            state.counters["totalMs"] = totalMs / static_cast<double>(timed);
        state.counters["strands"] = static_cast<double>(run.start->strandCount());
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

void cases(benchmark::internal::Benchmark* b) {
    for (const int64_t strands : {100000, 640000})
        for (const int64_t chain : {0, 1})
            for (const int64_t engine : {0, 1})
                b->Args({strands, chain, engine});
    b->ArgNames({"strands", "chain", "d3d11"})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(6.0);
}

BENCHMARK(BM_ChainPerDragValue)->Apply(cases);

} // namespace
} // namespace velloran
