#include "exchange/AlembicMeshWriter.h"
#include "graph/EvalContext.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "mesh/inverseDistanceValues.h"
#include "nanoflannPoints.h"
#include "secondsSince.h"
#include "session/DetachedEvaluation.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "simulation/SimCache.h"
#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"
#include "strands/detail/ArrayPool.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

namespace velloran {
namespace {

constexpr uint64_t kPoints = 16;
constexpr int kNodes = 50;
constexpr std::size_t kGrain = 4096;

// "count" strands of 16 points each, in a grid, written in parallel.
class GridStrandsOp final : public Operator {
public:
    std::string typeName() const override { return "SessionBenchStrands"; }
    std::vector<Port> inputs() const override { return {}; }
    std::vector<ParamSpec> paramSpecs() const override { return {ParamSpec("count", 1000LL)}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        const auto count = static_cast<uint64_t>(params().getInt("count", 1000));
        auto strands = std::make_shared<StrandSet>();
        strands->resetUniform(count, kPoints, StrandSet::keepPointsUninitialised);
        struct Arrays {
            uint64_t* ids;
            Vec3f* points;
        } arrays{strands->ids.mutate(strands->arrayMutex).data(),
                 strands->points.mutate(strands->arrayMutex).data()};
        detail::parallelRange(
            0, count, kGrain,
            [](const void* context, std::size_t begin, std::size_t end) {
                const auto& a = *static_cast<const Arrays*>(context);
                for (std::size_t i = begin; i < end; ++i) {
                    a.ids[i] = i;
                    const auto x = static_cast<float>(i % 1000);
                    const auto y = static_cast<float>(i / 1000);
                    for (uint64_t j = 0; j < kPoints; ++j)
                        a.points[i * kPoints + j] = Vec3f{x, y, static_cast<float>(j)};
                }
            },
            &arrays);
        return std::shared_ptr<const StrandSet>(std::move(strands));
    }
};

// Every point's width scaled by "factor" towards the tip, written in parallel into a new array;
// the other arrays are shared with the input. Curves in and out, as the shaping nodes' ports
// are: reading a chain of them types each output by what feeds the chain.
class TaperOp final : public Operator {
public:
    std::string typeName() const override { return "SessionBenchTaper"; }
    std::vector<Port> inputs() const override { return {Port{"strands", PortType::Curves}}; }
    Port output() const override { return Port{"out", PortType::Curves}; }
    std::vector<ParamSpec> paramSpecs() const override { return {ParamSpec("factor", 1.0)}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>& inputs) override {
        const auto source = sharedInput<StrandSet>(inputs.at(0));
        if (!source)
            return {};
        auto strands = std::make_shared<StrandSet>(*source);
        struct Arrays {
            const float* from;
            float* to;
            float factor;
        } arrays{source->widths.get().data(), strands->widths.detach(strands->arrayMutex).data(),
                 static_cast<float>(params().getNumber("factor", 1.0))};
        detail::parallelRange(
            0, source->strandCount(), kGrain,
            [](const void* context, std::size_t begin, std::size_t end) {
                const auto& a = *static_cast<const Arrays*>(context);
                for (std::size_t i = begin * kPoints; i < end * kPoints; ++i) {
                    const float t = static_cast<float>(i % kPoints) / (kPoints - 1);
                    a.to[i] = a.from[i] * (1.0f - t * (1.0f - a.factor));
                }
            },
            &arrays);
        return std::shared_ptr<const StrandSet>(std::move(strands));
    }
};

// A new strand set sharing every array of its input: a distinct cached result per node at no
// memory cost.
class ShareOp final : public Operator {
public:
    std::string typeName() const override { return "SessionBenchShare"; }
    std::vector<Port> inputs() const override { return {Port{"strands", PortType::Strands}}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>& inputs) override {
        const auto source = sharedInput<StrandSet>(inputs.at(0));
        if (!source)
            return {};
        return std::shared_ptr<const StrandSet>(std::make_shared<StrandSet>(*source));
    }
};

// "count" strands of 16 points rooted in turn on every triangle of the scalp they grow on.
class RootedStrandsOp final : public Operator {
public:
    std::string typeName() const override { return "SessionBenchRooted"; }
    std::vector<Port> inputs() const override { return {}; }
    std::vector<ParamSpec> paramSpecs() const override {
        return {ParamSpec("count", 1000LL), ParamSpec("triangles", 1LL)};
    }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        const auto count = static_cast<uint64_t>(params().getInt("count", 1000));
        const auto triangles = static_cast<uint64_t>(params().getInt("triangles", 1));
        auto strands = std::make_shared<StrandSet>();
        strands->resetUniform(count, kPoints, StrandSet::keepPointsUninitialised);
        struct Arrays {
            uint64_t* ids;
            StrandRoot* roots;
            Vec3f* points;
            uint64_t triangles;
        } arrays{strands->ids.mutate(strands->arrayMutex).data(),
                 strands->roots.mutate(strands->arrayMutex).data(),
                 strands->points.mutate(strands->arrayMutex).data(), triangles};
        detail::parallelRange(
            0, count, kGrain,
            [](const void* context, std::size_t begin, std::size_t end) {
                const auto& a = *static_cast<const Arrays*>(context);
                for (std::size_t i = begin; i < end; ++i) {
                    a.ids[i] = i;
                    a.roots[i] = StrandRoot{static_cast<int32_t>(i % a.triangles), 0.25f, 0.25f};
                    for (uint64_t j = 0; j < kPoints; ++j)
                        a.points[i * kPoints + j] = Vec3f{0.0f, 0.0f, static_cast<float>(j)};
                }
            },
            &arrays);
        return std::shared_ptr<const StrandSet>(std::move(strands));
    }
};

// Stands in for the Jiggle node: the session asks it how many scalp-history frames it needs.
class HistoryOp final : public Operator {
public:
    std::string typeName() const override { return "Jiggle"; }
    std::vector<Port> inputs() const override { return {}; }
    std::vector<ParamSpec> paramSpecs() const override { return {ParamSpec("history", 3LL)}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override { return {}; }
};

// "count" guides of 16 points in a grid.
class GridGuidesOp final : public Operator {
public:
    std::string typeName() const override { return "SessionBenchGuides"; }
    std::vector<Port> inputs() const override { return {}; }
    Port output() const override { return Port{"guides", PortType::Guides}; }
    std::vector<ParamSpec> paramSpecs() const override { return {ParamSpec("count", 1000LL)}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        const auto count = static_cast<uint64_t>(params().getInt("count", 1000));
        auto guides = std::make_shared<GuideSet>();
        guides->guides.reserve(count);
        for (uint64_t i = 0; i < count; ++i) {
            std::vector<Vec3f> points(kPoints);
            for (uint64_t j = 0; j < kPoints; ++j)
                points[j] = Vec3f{static_cast<float>(i % 100), static_cast<float>(i / 100),
                                  static_cast<float>(j)};
            guides->addGuide(i + 1, std::move(points));
        }
        return std::shared_ptr<const GuideSet>(std::move(guides));
    }
};

// Stands in for the Simulate node: the session's frame when published, else its guides.
class SimulateOp final : public Operator {
public:
    std::string typeName() const override { return "Simulate"; }
    std::vector<Port> inputs() const override {
        return {Port{"guides", PortType::Guides}, Port{"collider", PortType::Mesh},
                Port{"water", PortType::Mesh}};
    }
    Port output() const override { return Port{"guides", PortType::Guides}; }
    std::vector<ParamSpec> paramSpecs() const override { return {ParamSpec("startFrame", 1LL)}; }
    std::vector<std::string> graphInputsRead() const override { return {simCacheKey(name)}; }
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override {
        const PortValue frame = context.input(simCacheKey(name));
        return sharedInput<GuideSet>(frame) ? frame : inputs.at(0);
    }
};

// The test solver (every step lifts each non-root point by 0.1), adding up its own time so the
// session's share of a run can be told apart.
class LiftSolver final : public SimSolver {
public:
    static inline double solverMs = 0.0;

    void start(const SimSettings&, double, int32_t startFrame, const SimInputs& inputs) override {
        const auto begin = std::chrono::steady_clock::now();
        guides_ = std::make_shared<GuideSet>(*inputs.guides);
        frame_ = startFrame;
        solverMs += since(begin);
    }
    bool started() const override { return guides_ != nullptr; }
    bool simulates(const GuideSet& guides) const override {
        return guides.guides.size() == guides_->guides.size();
    }
    void step(const SimInputs&, int32_t count,
              const std::function<void(int32_t)>& progress) override {
        for (int32_t done = 1; done <= count; ++done) {
            const auto begin = std::chrono::steady_clock::now();
            auto next = std::make_shared<GuideSet>(*guides_);
            parallelFor(
                0, next->guides.size(),
                [&](std::size_t g) {
                    std::vector<Vec3f>& points = next->guides[g].points;
                    for (std::size_t p = 1; p < points.size(); ++p)
                        points[p].y += 0.1f;
                },
                256);
            guides_ = std::move(next);
            ++frame_;
            solverMs += since(begin);
            progress(done);
        }
    }
    int32_t frame() const override { return frame_; }
    std::shared_ptr<const GuideSet> currentGuides() const override { return guides_; }

private:
    static double since(std::chrono::steady_clock::time_point begin) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
            .count();
    }

    std::shared_ptr<GuideSet> guides_;
    int32_t frame_ = 0;
};

// "count" strands of 2 points, each carrying one instance.
class InstancedStrandsOp final : public Operator {
public:
    std::string typeName() const override { return "SessionBenchInstanced"; }
    std::vector<Port> inputs() const override { return {}; }
    std::vector<ParamSpec> paramSpecs() const override { return {ParamSpec("count", 1000LL)}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        const auto count = static_cast<uint64_t>(params().getInt("count", 1000));
        auto strands = std::make_shared<StrandSet>();
        strands->resetUniform(count, 2, StrandSet::keepPointsUninitialised);
        uint64_t* ids = strands->ids.mutate(strands->arrayMutex).data();
        Vec3f* points = strands->points.mutate(strands->arrayMutex).data();
        auto instances = std::make_shared<InstanceSet>();
        instances->specs.resize(count);
        for (uint64_t i = 0; i < count; ++i) {
            ids[i] = i * 7 + 1;
            points[2 * i] = Vec3f{static_cast<float>(i), 0.0f, 0.0f};
            points[2 * i + 1] = Vec3f{static_cast<float>(i), 0.0f, 1.0f};
            instances->specs[i].strandId = ids[i];
        }
        strands->instances = std::move(instances);
        return std::shared_ptr<const StrandSet>(std::move(strands));
    }
};

void registerBenchOperators() {
    static const bool registered = [] {
        OperatorRegistry& registry = OperatorRegistry::instance();
        registry.add("SessionBenchStrands", OperatorInfo{},
                     [] { return std::make_unique<GridStrandsOp>(); });
        registry.add("SessionBenchTaper", OperatorInfo{},
                     [] { return std::make_unique<TaperOp>(); });
        registry.add("SessionBenchShare", OperatorInfo{},
                     [] { return std::make_unique<ShareOp>(); });
        registry.add("SessionBenchRooted", OperatorInfo{},
                     [] { return std::make_unique<RootedStrandsOp>(); });
        registry.add("Jiggle", OperatorInfo{}, [] { return std::make_unique<HistoryOp>(); });
        registry.add("SessionBenchGuides", OperatorInfo{},
                     [] { return std::make_unique<GridGuidesOp>(); });
        registry.add("Simulate", OperatorInfo{}, [] { return std::make_unique<SimulateOp>(); });
        registry.add("SessionBenchInstanced", OperatorInfo{},
                     [] { return std::make_unique<InstancedStrandsOp>(); });
        return true;
    }();
    (void)registered;
}

// A generator and `count` - 1 nodes of the type in a chain; the last one's factor is given.
std::string chainGraph(int64_t strands, double lastFactor, int count = kNodes,
                       const std::string& type = "SessionBenchTaper") {
    nlohmann::json nodes = nlohmann::json::array();
    nlohmann::json connections = nlohmann::json::array();
    nodes.push_back(
        {{"name", "n0"}, {"type", "SessionBenchStrands"}, {"params", {{"count", strands}}}});
    for (int i = 1; i < count; ++i) {
        nlohmann::json node = {{"name", "n" + std::to_string(i)}, {"type", type}};
        if (type == "SessionBenchTaper")
            node["params"] = {{"factor", i + 1 == count ? lastFactor : 0.999}};
        nodes.push_back(std::move(node));
        connections.push_back({{"from", "n" + std::to_string(i - 1)},
                               {"to", "n" + std::to_string(i)},
                               {"input", "strands"}});
    }
    return nlohmann::json{
        {"nodes", nodes}, {"connections", connections}, {"output", "n" + std::to_string(count - 1)}}
        .dump();
}

std::unique_ptr<GroomSession> sessionOf(std::string graph) {
    registerBenchOperators();
    GroomData groom;
    groom.graph = std::move(graph);
    return std::make_unique<GroomSession>(std::move(groom));
}

std::unique_ptr<GroomSession> chainSession(int64_t strands, int nodes = kNodes) {
    return sessionOf(chainGraph(strands, 0.5, nodes));
}

// 100 nodes holding cached results of the strands, evaluated once.
std::unique_ptr<GroomSession> cachedSession(int64_t strands) {
    auto session = sessionOf(chainGraph(strands, 0.5, 100, "SessionBenchShare"));
    session->evaluateFrame({});
    return session;
}

EvaluationRequest boundsRequest() {
    EvaluationRequest request;
    request.wantBounds = true;
    return request;
}

// Arguments: thread count (0: all), strands.
void sizes(benchmark::internal::Benchmark* b) {
    for (const int64_t threads : {1, 0})
        for (const int64_t strands : {100'000, 1'000'000})
            b->Args({threads, strands});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

// The first frame of a new session: every node runs, then the bounds.
void BM_SessionColdFrame(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto session = chainSession(state.range(1));
        state.ResumeTiming();
        benchmark::DoNotOptimize(session->evaluateFrame(boundsRequest()).strands);
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
}

// Nothing changed: inputs prepared, published, every key checked, bounds kept.
void BM_SessionWarmFrame(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    auto session = chainSession(state.range(1));
    const EvaluationRequest request = boundsRequest();
    session->evaluateFrame(request);
    const uint64_t runs = session->liveGraph()->graph.nodeEvaluations;
    for (auto _ : state)
        benchmark::DoNotOptimize(session->evaluateFrame(request).serial);
    if (session->liveGraph()->graph.nodeEvaluations != runs)
        state.SkipWithError("a node ran again");
}

// Arguments: thread count (0: all), strands, the chain's nodes: 50, and 20, 200 and 1,000 at 1
// thread and 100,000 strands for the hand-over's growth with the graph.
void lastNodeEditSizes(benchmark::internal::Benchmark* b) {
    for (const int64_t threads : {1, 0})
        for (const int64_t strands : {100'000, 1'000'000})
            b->Args({threads, strands, kNodes});
    for (const int64_t nodes : {20, 200, 1000})
        b->Args({1, 100'000, nodes});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

// The last node's factor edited: the graph text replaced, only that node runs, new bounds. The
// counter is the session's hand-over of the text (setGraphText) alone.
void BM_SessionLastNodeEdit(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const auto nodes = static_cast<int>(state.range(2));
    auto session = chainSession(state.range(1), nodes);
    const EvaluationRequest request = boundsRequest();
    const std::string texts[2] = {chainGraph(state.range(1), 0.25, nodes),
                                  chainGraph(state.range(1), 0.5, nodes)};
    session->evaluateFrame(request);
    int64_t edits = 0;
    uint64_t runs = 0;
    double handOverSeconds = 0.0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        session->setGraphText(texts[edits % 2]);
        handOverSeconds += bench::secondsSince(begin);
        const uint64_t before = session->liveGraph()->graph.nodeEvaluations;
        benchmark::DoNotOptimize(session->evaluateFrame(request).serial);
        runs += session->liveGraph()->graph.nodeEvaluations - before;
        ++edits;
    }
    state.counters["nodesRun"] = static_cast<double>(runs) / static_cast<double>(edits);
    state.counters["setGraphTextMs"] = 1000.0 * handOverSeconds / static_cast<double>(edits);
}

// A live evaluation detached from a graph whose every node holds its result: a graph copy and
// an inputs preparation, no node run.
void BM_SessionDetachEvaluation(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    auto session = cachedSession(state.range(1));
    for (auto _ : state) {
        auto evaluation = session->detachEvaluation({});
        benchmark::DoNotOptimize(evaluation.get());
        state.PauseTiming();
        evaluation.reset();
        state.ResumeTiming();
    }
}

// Adopting a finished evaluation that found every result cached.
void BM_SessionAdoptEvaluation(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    auto session = cachedSession(state.range(1));
    const uint64_t runs = session->nodeEvaluations();
    for (auto _ : state) {
        state.PauseTiming();
        auto evaluation = session->detachEvaluation({});
        evaluation->runChained();
        state.ResumeTiming();
        benchmark::DoNotOptimize(session->adoptEvaluation(*evaluation));
        state.PauseTiming();
        evaluation.reset();
        state.ResumeTiming();
    }
    if (session->nodeEvaluations() != runs)
        state.SkipWithError("a node ran again");
}

// A stroke's commit: the first taper of an 8-node chain of 1M strands edited, every node after
// it run again on a detached copy of the live graph, each writing a fresh 64 MB widths array.
// With spares (second argument 1) the stroke's start faulted one in per large live array
// beforehand, as a live stroke does while its dabs run; without, the copies find at most the
// two arrays the last landing released.
void BM_SessionStrokeCommit(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const bool spares = state.range(1) != 0;
    constexpr int64_t strands = 1'000'000;
    constexpr int nodes = 8;
    auto session = chainSession(strands, nodes);
    session->evaluateFrame({});
    const uint64_t liveArrays = session->liveGraph()->graph.largeArrayCounts().widths.size();
    const uint64_t arrayBytes = strands * kPoints * sizeof(float);
    std::string texts[2];
    for (int k = 0; k < 2; ++k) {
        nlohmann::json graph = nlohmann::json::parse(chainGraph(strands, 0.5, nodes));
        graph["nodes"][1]["params"]["factor"] = k == 0 ? 0.9 : 0.8;
        texts[k] = graph.dump();
    }
    int64_t edits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        detail::ArrayPool<float>& pool = detail::ArrayPool<float>::instance();
        if (spares) {
            session->setStrokeActive(true);
            while (pool.spareBytes() < liveArrays * arrayBytes)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            session->setStrokeActive(false);
        }
        session->setGraphText(texts[edits++ % 2]);
        auto evaluation = session->detachEvaluation({});
        state.ResumeTiming();
        evaluation->runChained();
        state.PauseTiming();
        if (!session->adoptEvaluation(*evaluation))
            state.SkipWithError("the commit was not adopted");
        evaluation.reset();
        state.ResumeTiming();
    }
}

void strokeCommitSizes(benchmark::internal::Benchmark* b) {
    for (const int64_t threads : {1, 0})
        for (const int64_t spares : {0, 1})
            b->Args({threads, spares});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

void detachSizes(benchmark::internal::Benchmark* b) {
    sizes(b);
    b->Unit(benchmark::kMicrosecond);
}

// An n × n grid of unit spacing in the z = 0 plane, two triangles per cell.
ScalpMesh gridScalp(int n) {
    std::vector<Vec3f> points;
    points.reserve(static_cast<std::size_t>(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            points.push_back({static_cast<float>(x), static_cast<float>(y), 0.0f});
    std::vector<ScalpMesh::Triangle> triangles;
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            const int32_t i = y * n + x;
            triangles.push_back({i, i + 1, i + n + 1});
            triangles.push_back({i, i + n + 1, i + n});
        }
    return ScalpMesh(std::move(points), std::move(triangles));
}

// The grid with a wave of this phase along x lifting its points.
std::vector<Vec3f> wavedPoints(const ScalpMesh& scalp, float phase) {
    std::vector<Vec3f> points = scalp.points();
    for (Vec3f& p : points)
        p.z += 0.5f * std::sin(0.1f * p.x + phase);
    return points;
}

constexpr int kSceneFrames = 100;

// A 100k-point scalp cache of 100 frames at 24 fps, removed when the program ends.
struct SceneCache {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("velloran_session_bench_" + std::to_string(::getpid()) + ".abc"))
                           .string();
    std::shared_ptr<ScalpMesh> scalp = std::make_shared<ScalpMesh>(gridScalp(316));

    SceneCache() {
        AlembicMeshWriter writer(path, "scalp", 0.0, 1.0 / 24.0);
        for (int k = 0; k < kSceneFrames; ++k)
            writer.writeFrame(scalp->withPoints(wavedPoints(*scalp, 0.05f * k)));
        writer.close();
    }
    ~SceneCache() { std::filesystem::remove(path); }
};

const SceneCache& sceneCache() {
    static const SceneCache cache;
    return cache;
}

// The scene moved through 100 frames of its animated scalp cache with a 3-frame history: per
// frame one scalp read, the history's one new frame taken from the frame before.
void BM_SceneSetTime(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    registerBenchOperators();
    const SceneCache& cache = sceneCache();
    GroomFile file;
    file.graph = R"({"nodes":[{"name":"j","type":"Jiggle","params":{"history":3}}],)"
                 R"("connections":[],"output":"j"})";
    file.scalp = cache.scalp;
    file.scalpCache.file = cache.path;
    GroomScene scene(std::move(file));
    for (auto _ : state)
        for (int k = 0; k < kSceneFrames; ++k)
            scene.setTime(k / 24.0);
    if (!scene.session().groom().scalpHistory)
        state.SkipWithError("no scalp history");
    state.SetItemsProcessed(state.iterations() * kSceneFrames);
}

// A following session on a 100 × 100 grid whose 1M strands are cached on the rest pose; every
// frame hands it the other of two deformed poses, so the carry is made again each frame:
// lazily as a FollowCarry (argument 2 = 1) or eagerly through followStrandsAlongScalp.
void BM_SessionFollowFrame(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    registerBenchOperators();
    const ScalpMesh grid = gridScalp(100);
    std::shared_ptr<ScalpMesh> poses[2];
    for (int i = 0; i < 2; ++i) {
        poses[i] = std::make_shared<ScalpMesh>(grid.withPoints(wavedPoints(grid, 1.0f + i)));
        poses[i]->setRestPoints(grid.points());
    }
    GroomData groom;
    groom.graph = nlohmann::json{
        {"nodes",
         {{{"name", "r"},
           {"type", "SessionBenchRooted"},
           {"params",
            {{"count", state.range(1)},
             {"triangles", static_cast<int64_t>(grid.triangles().size())}}}}}},
        {"connections", nlohmann::json::array()},
        {"output",
         "r"}}.dump();
    groom.scalp = poses[0];
    groom.followScalp = true;
    GroomSession session(std::move(groom));
    EvaluationRequest request;
    request.follow = state.range(2) != 0;
    session.evaluateFrame(request);
    if (!session.following())
        state.SkipWithError("not following");
    const uint64_t runs = session.nodeEvaluations();
    int64_t frame = 0;
    for (auto _ : state) {
        session.setScalp(poses[++frame % 2]);
        benchmark::DoNotOptimize(session.evaluateFrame(request).strands);
    }
    if (session.nodeEvaluations() != runs)
        state.SkipWithError("a node ran again");
}

void followSizes(benchmark::internal::Benchmark* b) {
    for (const int64_t threads : {1, 0})
        for (const int64_t lazy : {1, 0})
            b->Args({threads, 1'000'000, lazy});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

constexpr int kSimulatedFrames = 100;
constexpr int64_t kSimulatedGuides = 10'000;

// 100 frames of 10k guides of 16 points simulated from scratch with the lift solver. The
// "session_ms_per_frame" counter is the run's time without the solver's: gathering inputs,
// keys, publishing and storing.
void BM_SessionRunSimulation(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    registerBenchOperators();
    setSimSolverFactory([] { return std::make_unique<LiftSolver>(); });
    GroomData groom;
    groom.graph = nlohmann::json{
        {"nodes",
         {{{"name", "g"},
           {"type", "SessionBenchGuides"},
           {"params", {{"count", kSimulatedGuides}}}},
          {{"name", "sim"}, {"type", "Simulate"}}}},
        {"connections", {{{"from", "g"}, {"to", "sim"}, {"input", "guides"}}}},
        {"output",
         "sim"}}.dump();
    GroomSession session(std::move(groom));
    double sessionMs = 0.0;
    int frames = 0;
    for (auto _ : state) {
        session.clearSimulations("");
        LiftSolver::solverMs = 0.0;
        const auto begin = std::chrono::steady_clock::now();
        const SimulationResult result = session.simulate(kSimulatedFrames, nullptr);
        const double total =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count();
        sessionMs += total - LiftSolver::solverMs;
        frames += result.frames;
    }
    if (session.simulationFrames("sim", kSimulatedFrames) == nullptr)
        state.SkipWithError("the last frame is missing");
    state.counters["session_ms_per_frame"] = frames > 0 ? sessionMs / frames : 0.0;
    setSimSolverFactory(nullptr);
}

// The reference of the run: one plain copy of the 10k guides of 16 points.
void BM_CopySimulatedGuides(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    registerBenchOperators();
    GridGuidesOp op;
    op.params().set("count", kSimulatedGuides);
    EvalContext context;
    const auto guides = sharedInput<GuideSet>(op.evaluate(context, {}));
    for (auto _ : state)
        benchmark::DoNotOptimize(std::make_shared<GuideSet>(*guides));
}

// 10k guide roots over a 400k-vertex sheet with values to spread.
struct GuideLayerScene {
    std::vector<Vec3f> roots;
    std::vector<float> values;
    std::vector<Vec3f> vertices;

    static const GuideLayerScene& get() {
        static const GuideLayerScene scene = [] {
            GuideLayerScene s;
            for (int i = 0; i < 10'000; ++i) {
                const float u = static_cast<float>((i * 7919) % 10'007) / 10'007.0f;
                const float v = static_cast<float>((i * 104'729) % 10'009) / 10'009.0f;
                s.roots.push_back({u * 100.0f, v * 100.0f, std::sin(u * 6.0f)});
                s.values.push_back(std::cos(v * 5.0f));
            }
            for (int y = 0; y < 400; ++y)
                for (int x = 0; x < 1000; ++x)
                    s.vertices.push_back({x * 0.1f, y * 0.25f, 0.0f});
            return s;
        }();
        return scene;
    }
};

void BM_GuideLayerSpread(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const GuideLayerScene& scene = GuideLayerScene::get();
    for (auto _ : state)
        benchmark::DoNotOptimize(inverseDistanceValues(scene.roots, scene.values, scene.vertices));
}

// The same 4 nearest roots and inverse squared distance weights through nanoflann, its tree
// built every time as ours is.
void BM_NanoflannGuideLayerSpread(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const GuideLayerScene& scene = GuideLayerScene::get();
    const bench::NanoflannPoints cloud{scene.roots};
    for (auto _ : state) {
        const bench::NanoflannPointTree tree(3, cloud,
                                             nanoflann::KDTreeSingleIndexAdaptorParams(10));
        std::vector<float> out(scene.vertices.size(), 0.0f);
        parallelFor(
            0, scene.vertices.size(),
            [&](std::size_t q) {
                std::array<uint32_t, 4> found{};
                std::array<float, 4> distances{};
                const Vec3f& p = scene.vertices[q];
                const float query[3] = {p.x, p.y, p.z};
                const std::size_t n = tree.knnSearch(query, 4, found.data(), distances.data());
                if (n == 0)
                    return;
                if (distances[0] <= 1e-12f) {
                    out[q] = scene.values[found[0]];
                    return;
                }
                double weighted = 0.0;
                double weights = 0.0;
                for (std::size_t i = 0; i < n; ++i) {
                    weighted += scene.values[found[i]] / distances[i];
                    weights += 1.0 / distances[i];
                }
                out[q] = static_cast<float>(weighted / weights);
            },
            1024);
        benchmark::DoNotOptimize(out.data());
    }
}

// stats() after an evaluation of 1M strands carrying 1M instances: the first call counts the
// instances (argument 1 = 1), a repeated one reuses the count.
void BM_SessionStats(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    registerBenchOperators();
    GroomData groom;
    groom.graph = R"({"nodes":[{"name":"i","type":"SessionBenchInstanced",)"
                  R"("params":{"count":1000000}}],"connections":[],"output":"i"})";
    GroomSession session(std::move(groom));
    session.evaluateFrame({});
    const bool first = state.range(1) != 0;
    int64_t count = 1'000'000;
    for (auto _ : state) {
        if (first) {
            // Another count makes new strands, so the instances are counted again.
            state.PauseTiming();
            count = count == 1'000'000 ? 999'999 : 1'000'000;
            session.setGraphText(R"({"nodes":[{"name":"i","type":"SessionBenchInstanced",)"
                                 R"("params":{"count":)" +
                                 std::to_string(count) + R"(}}],"connections":[],"output":"i"})");
            session.evaluateFrame({});
            state.ResumeTiming();
        }
        const GroomStats stats = session.stats();
        if (stats.instances != static_cast<uint64_t>(count))
            state.SkipWithError("wrong instance count");
        benchmark::DoNotOptimize(stats.instances);
    }
}

void threadsAndFirst(benchmark::internal::Benchmark* b) {
    for (const int64_t threads : {1, 0})
        for (const int64_t first : {1, 0})
            b->Args({threads, first});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SessionColdFrame)->Apply(sizes)->Iterations(3);
BENCHMARK(BM_SessionWarmFrame)->Apply(sizes);
BENCHMARK(BM_SessionLastNodeEdit)->Apply(lastNodeEditSizes);
BENCHMARK(BM_SessionDetachEvaluation)->Apply(detachSizes);
BENCHMARK(BM_SessionAdoptEvaluation)->Apply(detachSizes);
BENCHMARK(BM_SessionStrokeCommit)->Apply(strokeCommitSizes)->Iterations(5);
BENCHMARK(BM_SceneSetTime)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionFollowFrame)->Apply(followSizes);
BENCHMARK(BM_SessionRunSimulation)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopySimulatedGuides)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuideLayerSpread)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NanoflannGuideLayerSpread)
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionStats)->Apply(threadsAndFirst);

} // namespace
} // namespace velloran

BENCHMARK_MAIN();
