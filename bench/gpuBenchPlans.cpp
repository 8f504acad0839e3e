/*
 * Builds the shared scalp and grooms, wraps one operator in a small graph, and times it on the CPU
 * and on the GPU engine. Registration just stores a maker; when a row runs, the maker builds the
 * graph through a one-entry store that the rows of a case share. A CPU row calls the operator
 * directly. A GPU row plans the graph once, uploads the groom, does an untimed run, compares its
 * points with the CPU result kept by the planning, and then times further runs. The engine, the
 * current case and the grooms are static, so they outlast a single row.
 */
#include "gpuBenchPlans.h"

#include "gpu/GLLookEngine.h"
#include "gpu/LookEngine.h"
#include "gpu/LookSlots.h"
#include "gpu/LookTargets.h"
#include "gpu/LookTimings.h"
#include "gpu/chainChecks.h"
#include "gpu/lowerChain.h"
#include "gpu/planChainNodes.h"
#include "gpu/plannerQueries.h"
#include "gpu/readMappedParams.h"
#include "gpu/tests/GLTestContext.h"
#include "graph/GraphDocument.h"
#include "graph/Operator.h"
#include "mesh/ScalpMesh.h"
#include "secondsSince.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"
#include "uvGridScalp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <stdexcept>

namespace velloran::bench {

namespace {

constexpr uint64_t kSeed = 0x6b3a;
constexpr int kClumpCells = 40;
constexpr float kStep = 0.02f;
constexpr int kCpuRuns = 3;

// Everything random about a strand comes from a hash of its index, so the groom is the same for
// every thread count and on every run.
std::shared_ptr<const StrandSet> makeGroom(uint64_t count) {
    const ScalpMesh& scalp = *gpuBenchScalp();
    const auto triangles = static_cast<uint64_t>(scalp.triangles().size());
    constexpr uint64_t n = gpuBenchPointCount;
    auto set = std::make_shared<StrandSet>();
    set->resetUniform(count, n);
    // The references are taken here, before the threads start; inside the loop each strand writes
    // only its own elements, so no lock is needed there.
    std::vector<uint64_t>& ids = set->ids.mutate(set->arrayMutex);
    std::vector<StrandRoot>& roots = set->roots.mutate(set->arrayMutex);
    std::vector<Vec3f>& points = set->points.mutate(set->arrayMutex);
    set->widths.mutate(set->arrayMutex).assign(count * n, 0.002f);
    std::vector<float>& clumps = set->addStrandChannel("clumpId", 0.0f);
    parallelFor(
        0, count,
        [&](std::size_t s) {
            // One hash per strand; adding 1 to 5 before mixing gives separate draws for u, v, the
            // two lean components and the bend.
            const uint64_t h = hashCombine(kSeed, uint64_t{s});
            ids[s] = 1000 + s;
            float u = unitFloat(hashMix(h + 1));
            float v = unitFloat(hashMix(h + 2));
            // Folds the far half of the unit square back into the triangle, so that the third
            // weight 1 - u - v is not negative: (0.8, 0.7) becomes (0.2, 0.3).
            if (u + v > 1.0f) {
                u = 1.0f - u;
                v = 1.0f - v;
            }
            // Roots go round the triangles in turn: 640000 strands over 49928 triangles give each
            // one 12 or 13.
            roots[s] = {static_cast<int32_t>(s % triangles), u, v};
            Vec3f p = scalp.positionAt(roots[s]);
            const Vec3f lean{0.6f * (unitFloat(hashMix(h + 3)) - 0.5f),
                             0.6f * (unitFloat(hashMix(h + 4)) - 0.5f), 0.0f};
            const Vec3f up = normalized(scalp.normalAt(roots[s]) + lean);
            // The scalp faces +z and the lean is small, so `up` is never parallel to the y axis
            // and the cross product has a length to normalize.
            const Vec3f side = normalized(cross(up, Vec3f{0.0f, 1.0f, 0.0f}));
            const float bend = unitFloat(hashMix(h + 5)) - 0.5f;
            // The clamp keeps a root at exactly 1.0 in the last cell, 39 rather than 40, so ids
            // stay within 0 to 1599.
            const auto cell = [](float x) {
                return std::clamp(static_cast<int>(x * kClumpCells), 0, kClumpCells - 1);
            };
            // Taken while p is still the root, since the loop below moves it. A root at (0.5,
            // 0.25) is in cells 20 and 10, which gives id 20 + 40 * 10 = 420.
            clumps[s] = static_cast<float>(cell(p.x) + kClumpCells * cell(p.y));
            for (uint64_t j = 0; j < n; ++j) {
                // Stored before p advances, so point 0 is exactly the root. The sideways part
                // grows with t from 0 at the root to the full bend at the tip.
                points[s * n + j] = p;
                const float t = static_cast<float>(j) / static_cast<float>(n - 1);
                p += (up + side * (bend * t)) * kStep;
            }
        },
        4096);
    return std::shared_ptr<const StrandSet>(std::move(set));
}

// The EGL context and the engine, made on the first GPU row.
struct GpuRig {
    // Declared before the engine so that it is destroyed after it: the engine still has a context
    // when it deletes its objects.
    gpu::test::GLTestContext context;
    // Null when the context could not be made; timeGpu checks this and skips its row.
    std::unique_ptr<gpu::LookEngine> engine;

    GpuRig() {
        // Neither read nor write the user's program cache: the kernels compile afresh.
        ::setenv("VELLORAN_GL_CACHE", "0", 1);
        if (context.ok())
            engine = gpu::createGLLookEngine();
    }
    // The engine deletes its objects on its own context.
    ~GpuRig() { context.makeCurrent(); }
};

// Made current on each use: the program's other cases make contexts of their own.
GpuRig& gpuRig() {
    static GpuRig rig;
    rig.context.makeCurrent();
    return rig;
}

// The case whose rows run now, with its plan once a GPU row made it.
struct CurrentCase {
    std::string name;
    uint64_t strands = 0;
    std::unique_ptr<OneNodeGraph> graph;
    gpu::LookPlan plan;
    bool planned = false;
};

// The returned reference is to the single stored case, which a call with another name or size
// overwrites. On a match `make` is not called, so a name must stand for one maker.
CurrentCase& caseOf(const std::string& name, uint64_t strands, const GraphMaker& make) {
    static CurrentCase current;
    if (current.name != name || current.strands != strands) {
        // The last case's inputs, outputs and plan go first: on a shared machine two cases'
        // arrays do not sit beside the engine's buffers.
        current = CurrentCase();
        // The key is stored after the graph is made: if the maker throws, the entry stays empty
        // and the next row tries again.
        current.graph = make(strands);
        current.name = name;
        current.strands = strands;
    }
    return current;
}

// The counter takes the points of one iteration and the library scales by the iteration count:
// 640000 * 16 = 10.24 million points at 20 ms an iteration show as 512 million a second.
void addPointRate(benchmark::State& state, uint64_t strands) {
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(strands * gpuBenchPointCount),
                           benchmark::Counter::kIsIterationInvariantRate);
}

void timeCpu(benchmark::State& state, const std::string& name, const GraphMaker& make) {
    try {
        const auto strands = static_cast<uint64_t>(state.range(1));
        OneNodeGraph& graph = *caseOf(name, strands, make).graph;
        const BenchThreads threads(state);
        // An untimed evaluation first, so one-time work stays out of the loop. `out` keeps the
        // previous result until the next is assigned, so two results exist at once and releasing
        // the old one is part of the timed work.
        PortValue out = graph.evaluate();
        for (auto _ : state) {
            out = graph.evaluate();
            benchmark::DoNotOptimize(out);
        }
        addPointRate(state, strands);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Sets the thread count to 0, every hardware thread, and leaves it there. Each result is released
// after its time is taken, so the release is not counted.
double cpuAllThreadsSeconds(OneNodeGraph& graph) {
    setThreadCount(0);
    double seconds = 0.0;
    for (int i = 0; i < kCpuRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        PortValue out = graph.evaluate();
        seconds += secondsSince(start);
        benchmark::DoNotOptimize(out);
    }
    return seconds / kCpuRuns;
}

// Strands whose GPU points stray from the CPU's, and strands the run changed.
struct Agreement {
    uint64_t off = 0;
    // Gives `off` its meaning: a node that changes no strand would agree with the CPU without
    // showing anything about the kernel.
    uint64_t moved = 0;
};

// The run's points against the CPU node's result and against its input, strand by strand; the
// tolerance is the loosest the kernels' comparison tests allow (1e-4 x the strand's length).
Agreement agreement(gpu::LookEngine& engine, const StrandSet& input, const StrandSet& cpu) {
    // With equal offsets, strand s covers the same range in the input, the CPU result and the
    // buffer read back, so the points can be compared index by index.
    if (cpu.offsets.get() != input.offsets.get())
        throw std::runtime_error("the CPU node changed the point counts: nothing to compare");
    // 12 bytes a point, three packed floats, the layout that the copy into Vec3f below relies on.
    const std::vector<uint8_t> bytes =
        engine.readBuffer(gpu::slot::positions, 12 * input.pointCount());
    std::vector<Vec3f> gpuPoints(input.pointCount());
    std::memcpy(gpuPoints.data(), bytes.data(), bytes.size());
    // Bytes rather than vector<bool>, whose packed bits would make threads working on neighbouring
    // strands write the same word.
    std::vector<uint8_t> off(input.strandCount(), 0);
    std::vector<uint8_t> moved(input.strandCount(), 0);
    const std::vector<uint64_t>& offsets = input.offsets.get();
    parallelFor(
        0, input.strandCount(),
        [&](std::size_t s) {
            const uint64_t n = offsets[s + 1] - offsets[s];
            const Vec3f* want = cpu.strandPoints(s);
            const Vec3f* before = input.strandPoints(s);
            const Vec3f* got = gpuPoints.data() + offsets[s];
            // A strand 0.3 long may stray by 3.1e-5 on each axis; the added 1e-6 keeps the
            // tolerance above zero for a strand of no length.
            const float tolerance = 1e-4f * polylineLength(want, n) + 1e-6f;
            for (uint64_t j = 0; j < n; ++j) {
                const Vec3f d = got[j] - want[j];
                // Written as a negated "within" test so that a NaN from the GPU counts as off; a
                // plain "greater than" would be false for it.
                if (!(std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance &&
                      std::fabs(d.z) <= tolerance))
                    off[s] = 1;
                // Compares bits, with no tolerance: the smallest change counts as moved.
                if (std::memcmp(&got[j], &before[j], sizeof(Vec3f)) != 0)
                    moved[s] = 1;
            }
        },
        4096);
    return {static_cast<uint64_t>(std::count(off.begin(), off.end(), 1)),
            static_cast<uint64_t>(std::count(moved.begin(), moved.end(), 1))};
}

// Means over the timed runs: the wall time of run + finish in seconds, and the GPU's own times
// of the node's kind and of the whole run in milliseconds (when the timestamps were read).
struct GpuTimes {
    double wall = 0.0;
    double kindMs = 0.0;
    double totalMs = 0.0;
    bool timed = false;
};

// Reads the kind from the first node, so the plan must not be empty; OneNodeGraph::plan returns
// exactly one.
GpuTimes timeRuns(benchmark::State& state, gpu::LookEngine& engine, const gpu::LookPlan& plan) {
    const int kind = static_cast<int>(plan.nodes.front().kind);
    const gpu::LookTargets targets;
    GpuTimes sum;
    uint64_t timed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.run(plan, false, targets);
        engine.finish();
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        sum.wall += seconds;
        // Read after the iteration's time is set, so fetching the timestamps does not count as run
        // time.
        gpu::LookTimings timings = engine.timings(true);
        if (timings.valid) {
            sum.kindMs += *gpu::timingOf(timings, kind);
            sum.totalMs += timings.total;
            ++timed;
        }
    }
    // The two means have divisors of their own: with 10 iterations of which 8 had valid
    // timestamps, the wall time is divided by 10 and the GPU times by 8.
    sum.wall /= static_cast<double>(state.iterations());
    sum.timed = timed > 0;
    if (sum.timed) {
        sum.kindMs /= static_cast<double>(timed);
        sum.totalMs /= static_cast<double>(timed);
    }
    return sum;
}

void timeGpu(benchmark::State& state, const std::string& name, const GraphMaker& make) {
    GpuRig& rig = gpuRig();
    if (!rig.engine) {
        state.SkipWithError(rig.context.reason().c_str());
        return;
    }
    try {
        CurrentCase& current = caseOf(name, gpuBenchStrandCount, make);
        // The library may call this function several times while it settles the iteration count;
        // the flag keeps the planning, with its CPU evaluation, to once per case.
        if (!current.planned) {
            current.plan = current.graph->plan();
            current.planned = true;
        }
        gpu::LookEngine& engine = *rig.engine;
        const gpu::LookPlan& plan = current.plan;
        // Uploaded on every call because the engine outlives the cases and may still hold another
        // one's strands.
        engine.uploadStrands(current.graph->strands(), current.graph->scalp().get(), nullptr);
        // Compiles the kernels and uploads the node's inputs.
        engine.run(plan, false, gpu::LookTargets{});
        engine.finish();
        // result() is set here, as plan() stores it before it can return.
        const Agreement agreed =
            agreement(engine, *current.graph->strands(), *current.graph->result());
        state.counters["strandsOff"] = static_cast<double>(agreed.off);
        state.counters["strandsMoved"] = static_cast<double>(agreed.moved);
        const GpuTimes times = timeRuns(state, engine, plan);
        const double cpu = cpuAllThreadsSeconds(*current.graph);
        state.counters["cpuAllMs"] = 1000.0 * cpu;
        state.counters["vsCpuAll"] = times.wall / cpu;
        if (times.timed) {
            state.counters["kindMs"] = times.kindMs;
            state.counters["totalMs"] = times.totalMs;
            // Both sides in milliseconds: a kind time of 30 ms against a CPU mean of 0.02 s gives
            // 30 / 20 = 1.5.
            state.counters["kindVsCpuAll"] = times.kindMs / (1000.0 * cpu);
        }
        addPointRate(state, gpuBenchStrandCount);
        if (const char* threads = std::getenv("LP_NUM_THREADS"))
            state.SetLabel(std::string("LP_NUM_THREADS=") + threads);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

} // namespace

const std::shared_ptr<const ScalpMesh>& gpuBenchScalp() {
    static const std::shared_ptr<const ScalpMesh> scalp = uvGridScalp(158);
    return scalp;
}

// Grooms are never dropped, so the returned references stay valid and both sizes remain in memory
// once used. The map has no lock, so calls must not overlap.
const std::shared_ptr<const StrandSet>& gpuBenchStrands(uint64_t count) {
    static std::map<uint64_t, std::shared_ptr<const StrandSet>> grooms;
    std::shared_ptr<const StrandSet>& groom = grooms[count];
    if (!groom)
        groom = makeGroom(count);
    return groom;
}

// The groom is held twice: as the start node's cached result, which the planner sees, and as port
// 0, which evaluate() passes to the operator.
OneNodeGraph::OneNodeGraph(const std::string& type, const std::vector<Setting>& settings,
                           uint64_t strandCount)
    : type_(type), strands_(gpuBenchStrands(strandCount)), scalp_(gpuBenchScalp()) {
    const uint32_t start = graph_.add("start", "Scatter");
    node_ = graph_.add(type, type);
    graph_.link(start, node_);
    graph_.output(node_);
    graph_.cache(start, strands_);
    for (const Setting& setting : settings)
        op().params().set(setting.name, setting.value);
    ports_ = {PortValue{strands_}};
    graphInputs_.set("scalp", PortValue{scalp_}, 1);
    // Points into this object, which is why the class cannot be copied: a copy would read the
    // other graph's inputs.
    context_.inputs = &graphInputs_;
}

Operator& OneNodeGraph::op() { return graph_.doc.graph.nodeOperator(node_); }

// Puts the value both in the graph, for plan(), and in ports_, for evaluate(); the two must match
// or the GPU and CPU would work on different inputs. Slots skipped by the resize hold empty
// values.
void OneNodeGraph::connect(std::size_t slot, const std::string& sourceType, PortValue value) {
    const uint32_t source = graph_.add(sourceType + std::to_string(slot), sourceType);
    graph_.link(source, node_, slot);
    GraphNode& held = graph_.doc.graph.node(source);
    held.cachedOutputs = {value};
    held.hasResult = true;
    if (ports_.size() <= slot)
        ports_.resize(slot + 1);
    ports_[slot] = std::move(value);
}

void OneNodeGraph::setGraphInput(const std::string& name, PortValue value) {
    graphInputs_.set(name, std::move(value), 1);
}

void OneNodeGraph::setTime(double seconds) { context_.time = seconds; }

// Calls the operator itself rather than going through the graph, so a result cached on the node
// does not spare the work being timed.
PortValue OneNodeGraph::evaluate() {
    // The evaluator hands each node a copy of the context.
    EvalContext context = context_;
    return op().evaluate(context, ports_);
}

gpu::LookPlan OneNodeGraph::plan() {
    result_ = sharedInput<StrandSet>(evaluate());
    if (!result_)
        throw std::runtime_error(type_ + " made no strands");
    // Stored on the node so that the planner finds the graph as it is after a full evaluation.
    graph_.cache(node_, result_);
    const GraphDocument& doc = graph_.doc;
    gpu::LookChain chain;
    gpu::LookPlan plan;
    gpu::LoweringInputs lowering;
    lowering.runScalp = scalp_.get();
    lowering.groomScalp = scalp_;
    std::string reason;
    // The order matters: each step reads what the ones before it filled in, first the chain, then
    // the plan's nodes and its mapped params. The first refusal ends the sequence and leaves its
    // reason for the error below.
    const bool planned = gpu::outputChain(doc, chain, reason) &&
                         gpu::planChainNodes(doc, chain, {}, plan.nodes, reason) &&
                         gpu::readMappedParams(doc, chain, scalp_.get(), plan.mapped, reason) &&
                         gpu::checkMappedReads(doc, chain, plan.mapped, reason) &&
                         gpu::lowerChain(cache_, doc, chain, plan, lowering, reason);
    if (!planned)
        throw std::runtime_error("the planner refused " + type_ + ": " + reason);
    if (plan.nodes.size() != 1)
        throw std::runtime_error("the plan of " + type_ + " is not one node");
    return plan;
}

// The type and settings are captured by value because the maker runs long after this call has
// returned.
GraphMaker nodeOf(const std::string& type, std::vector<Setting> settings) {
    return [type, settings](uint64_t strands) {
        return std::make_unique<OneNodeGraph>(type, settings, strands);
    };
}

// The row lambdas copy the name and the maker, as they run after this function returns; `cpuRows`
// can capture by reference because it is used only here.
void registerKernelCase(const std::string& name, GraphMaker make) {
    const auto cpuRows = [&](uint64_t strands) {
        benchmark::RegisterBenchmark(
            ("CPU/" + name).c_str(),
            [name, make](benchmark::State& state) { timeCpu(state, name, make); })
            ->Args({1, static_cast<int64_t>(strands)})
            ->Args({0, static_cast<int64_t>(strands)})
            ->ArgNames({"threads", "strands"})
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    };
    cpuRows(gpuBenchStrandCount);
    benchmark::RegisterBenchmark(
        ("GPU/" + name).c_str(),
        [name, make](benchmark::State& state) { timeGpu(state, name, make); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // Registered after the GPU row so that the rows at 640000 strands follow one another and share
    // a graph; in between, this size would replace it and force a rebuild.
    cpuRows(cpuBenchStrandCount);
}

} // namespace velloran::bench
