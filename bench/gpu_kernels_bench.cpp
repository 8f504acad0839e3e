// The first kernels on the OpenGL engine (EGL surfaceless on Mesa here) against the CPU nodes
// and functions on the same 640k strands of 16 points, the most one 128 MiB llvmpipe binding
// takes. A GPU row times its dispatches and finish() with the inputs already uploaded, in the
// per-strand form (0) or the per-point one (1), and reports its time over the CPU's at one
// thread and at all threads ("vsCpu1", "vsCpuAll"); the CPU rows time the node at 1 and all
// threads (0). llvmpipe is a CPU rasteriser: the aim is a GPU time within 3x the all-thread
// CPU's there; on real GPUs the ratios are what matters.

#include "gpu/FieldProgram.h"
#include "gpu/GLLookEngine.h"
#include "gpu/GLPlatform.h"
#include "gpu/KernelNames.h"
#include "gpu/LookBlock.h"
#include "gpu/LookKind.h"
#include "gpu/LookSlots.h"
#include "gpu/LookTargets.h"
#include "gpu/StrandData.h"
#include "gpu/compileFieldProgram.h"
#include "gpu/tests/GLTestContext.h"
#include "graph/EvalContext.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "graph/ParamSet.h"
#include "graph/ScalarField.h"
#include "strands/Ramp.h"
#include "strands/StrandFrames.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <GL/glcorearb.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>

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

std::shared_ptr<const StrandSet> groom(float lean) {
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

// One kernel's dispatch as a run records it.
struct Dispatch {
    int kernel;
    LookBlock block;
    LookBindings bindings;
};

uint64_t groupsOf(int kernel) {
    switch (kernel) {
    case kernel::LinesPoints:
    case kernel::PointsTexturePoints:
    case kernel::WidthPoints:
    case kernel::BlendPoints:
        return (kAll + 255) / 256;
    default:
        return (kStrands + 63) / 64;
    }
}

// The engine with the groom uploaded and every input of the benchmarked kernels in place.
struct Rig {
    test::GLTestContext context;
    std::unique_ptr<LookEngine> engine;
    std::shared_ptr<const StrandSet> strands = groom(0.002f);
    std::shared_ptr<const StrandSet> moved = groom(0.02f);
    StrandDataLayout layout;
    uint32_t texture = 0;
    uint32_t profileWords[5] = {};
    std::shared_ptr<const FieldProgram> program;

    Rig() {
        if (!context.ok())
            return;
        engine = createGLLookEngine();
        for (const int k : {kernel::Length, kernel::Width, kernel::WidthPoints, kernel::Blend,
                            kernel::BlendPoints, kernel::Field, kernel::Lines, kernel::LinesPoints,
                            kernel::PointsTexture, kernel::PointsTexturePoints})
            engine->kernelReady(k, true);
        engine->uploadStrands(strands, nullptr, nullptr);
        const std::vector<StrandDataNode> nodes = {{kindNumber(LookKind::Length), 1},
                                                   {kindNumber(LookKind::Width), 2}};
        layout = strandDataLayout(nodes);
        const std::vector<uint32_t> data = fillStrandData(strands->ids.get(), engine->rootNormals,
                                                          engine->rootOnScalp, nodes, layout);
        engine->upload(slot::strandData, data.data(), 4 * data.size(), false);
        uploadProfile();
        const std::vector<float> none = {0.0f};
        engine->upload(slot::fields, none.data(), 4, false);
        engine->upload(slot::scratch1, moved->points.get().data(), 12 * kAll, false);
        engine->reserveBuffer(slot::scratch0, 12 * kAll);
        engine->reserveBuffer(slot::madeWidths, 4 * kAll);
        uploadProgram();
        makeTexture();
        LookTargets targets;
        targets.pointTexture = reinterpret_cast<void*>(uintptr_t{texture});
        targets.textureWidth = kTextureWidth;
        engine->bindTargets(targets, true, 12 * kAll, 0);
        engine->finish();
    }

    void uploadProfile() {
        const Ramp ramp = taper();
        std::vector<float> words;
        for (std::size_t k = 0; k < ramp.keys.size(); ++k)
            words.insert(words.end(), {ramp.keys[k].position, ramp.keys[k].value, ramp.slope(k)});
        const auto table = static_cast<uint32_t>(words.size());
        for (uint64_t k = 0; k < kPoints; ++k)
            words.push_back(ramp.evaluate(float(k) / float(kPoints - 1)));
        const uint32_t packed[5] = {uint32_t(ramp.keys.size()), 0, 0, uint32_t(kPoints), table};
        std::copy(std::begin(packed), std::end(packed), profileWords);
        engine->upload(slot::ramps, words.data(), 4 * words.size(), false);
    }

    void uploadProgram() {
        const MapRef map = lengthTwice();
        FieldAnalysis analysis;
        analysis.map = &map;
        std::string reason;
        program = compileFieldProgram(analysis, *strands, reason);
        std::vector<uint32_t> words;
        for (const FieldInstruction& i : program->code)
            words.insert(words.end(), {i.op, i.code, i.constant, i.operand});
        engine->upload(slot::fieldPrograms, words.data(), 4 * words.size(), false);
        engine->reserveBuffer(slot::fields, 4 * kStrands);
    }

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

    LookBlock counts() const {
        LookBlock block;
        block.strandCount = kStrands;
        block.uniformCount = kPoints;
        block.pointCount = kAll;
        return block;
    }

    LookBlock withProfile(LookBlock block) const {
        block.ramp = {profileWords[0], profileWords[1], profileWords[2], profileWords[3]};
        block.table[0] = profileWords[4];
        return block;
    }

    std::vector<Dispatch> length() const {
        LookBlock block = counts();
        block.dataBlock = static_cast<uint32_t>(layout.firstBlocks[0] * kStrands);
        block.value = {0.7f, 0.5f, 0.1f, 0.4f};
        LookBindings b;
        b.in = slot::points;
        b.out = slot::scratch0;
        return {{kernel::Length, block, b}};
    }

    std::vector<Dispatch> width(bool perPoint) const {
        LookBlock block = withProfile(counts());
        block.dataBlock = static_cast<uint32_t>(layout.firstBlocks[1] * kStrands);
        block.value = {0.02f, 0.3f, 0.0f, 0.0f};
        LookBindings b;
        b.in = slot::points;
        b.out = slot::madeWidths;
        return {{perPoint ? kernel::WidthPoints : kernel::Width, block, b}};
    }

    std::vector<Dispatch> blend(bool perPoint) const {
        LookBlock block = withProfile(counts());
        block.value = {0.4f, 0.0f, 0.0f, 0.0f};
        LookBindings b;
        b.in = slot::points;
        b.aux0 = slot::scratch1;
        b.out = slot::scratch0;
        return {{perPoint ? kernel::BlendPoints : kernel::Blend, block, b}};
    }

    std::vector<Dispatch> field() const {
        LookBlock block;
        block.strandCount = kStrands;
        block.flag[0] = 1;
        block.aux = {0, static_cast<uint32_t>(program->code.size()),
                     static_cast<uint32_t>(4 * program->code.size()), 0};
        block.value2 = {program->low, program->high, 0.0f, 0.0f};
        LookBindings b;
        b.in = slot::points;
        b.out = slot::fields;
        b.aux0 = slot::fieldPrograms;
        return {{kernel::Field, block, b}};
    }

    std::vector<Dispatch> output(bool perPoint) const {
        LookBindings lines;
        lines.in = slot::points;
        lines.out = slot::normals;
        lines.out2 = slot::tangents;
        lines.out3 = slot::sides;
        LookBlock texels = counts();
        texels.flag[0] = kTextureWidth;
        LookBindings image;
        image.in = slot::points;
        image.aux0 = slot::widths;
        image.image = 1;
        return {{perPoint ? kernel::LinesPoints : kernel::Lines, counts(), lines},
                {perPoint ? kernel::PointsTexturePoints : kernel::PointsTexture, texels, image}};
    }

    // Uploads the blocks once; then each call dispatches them in order and finishes.
    std::function<void()> prepared(std::vector<Dispatch> dispatches) {
        std::vector<LookBlock> blocks;
        for (Dispatch& d : dispatches) {
            const uint64_t groups = groupsOf(d.kernel);
            const uint64_t x = std::min<uint64_t>(groups, 65535);
            d.block.dispatch[0] = static_cast<uint32_t>(x);
            blocks.push_back(d.block);
        }
        engine->uploadConstants(blocks.data(), blocks.size(), sizeof(LookBlock));
        return [this, dispatches] {
            for (std::size_t i = 0; i < dispatches.size(); ++i) {
                const uint64_t groups = groupsOf(dispatches[i].kernel);
                const uint64_t x = std::min<uint64_t>(groups, 65535);
                engine->dispatch(dispatches[i].kernel, i, dispatches[i].bindings,
                                 static_cast<uint32_t>(x),
                                 static_cast<uint32_t>((groups + x - 1) / x));
            }
            engine->finish();
        };
    }
};

Rig& rig() {
    static Rig r;
    return r;
}

// --- the CPU's side of each family ---

void cpuLength() {
    static const auto op =
        node("Length",
             {{"keep", 0.7}, {"fraction", 0.5}, {"trimMin", 0.1}, {"trimMax", 0.4}, {"seed", 1LL}});
    EvalContext context;
    benchmark::DoNotOptimize(op->evaluate(context, {PortValue{rig().strands}}));
}

void cpuWidth() {
    static const auto op =
        node("Width", {{"width", 0.02}, {"randomness", 0.3}, {"seed", 2LL}, {"profile", taper()}});
    EvalContext context;
    benchmark::DoNotOptimize(op->evaluate(context, {PortValue{rig().strands}}));
}

void cpuBlend() {
    static const auto op = node("Blend", {{"mix", 0.4}, {"profile", taper()}});
    EvalContext context;
    benchmark::DoNotOptimize(
        op->evaluate(context, {PortValue{rig().strands}, PortValue{rig().moved}}));
}

// The per-strand values of the mapped param as the CPU reads them.
void cpuField() {
    static std::vector<float> values(kStrands);
    ParamSet params;
    params.set("amount", lengthTwice());
    ScalarField field(params, "amount", nullptr, nullptr);
    const StrandSet& strands = *rig().strands;
    field.validate(strands);
    parallelFor(
        0, kStrands, [&](std::size_t s) { values[s] = field.atStrand(strands, s); }, 1024);
    benchmark::DoNotOptimize(values.data());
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

double bestSeconds(std::size_t threads, const std::function<void()>& work, int runs) {
    setThreadCount(threads);
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    setThreadCount(0);
    return best;
}

void timeGpu(benchmark::State& state,
             const std::function<std::vector<Dispatch>(const Rig&)>& family,
             const std::function<void()>& cpu) {
    Rig& r = rig();
    if (!r.engine) {
        state.SkipWithError(r.context.reason().c_str());
        return;
    }
    const std::function<void()> run = r.prepared(family(r));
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
    state.counters["vsCpu1"] = gpu / bestSeconds(1, cpu, 2);
    state.counters["vsCpuAll"] = gpu / bestSeconds(0, cpu, 3);
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(kAll),
                                                    benchmark::Counter::kIsIterationInvariantRate);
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

bool perPoint(const benchmark::State& state) { return state.range(0) != 0; }

void BM_gpuLength(benchmark::State& state) {
    timeGpu(
        state, [](const Rig& r) { return r.length(); }, cpuLength);
}
void BM_gpuWidth(benchmark::State& state) {
    timeGpu(
        state, [p = perPoint(state)](const Rig& r) { return r.width(p); }, cpuWidth);
}
void BM_gpuBlend(benchmark::State& state) {
    timeGpu(
        state, [p = perPoint(state)](const Rig& r) { return r.blend(p); }, cpuBlend);
}
void BM_gpuField(benchmark::State& state) {
    timeGpu(
        state, [](const Rig& r) { return r.field(); }, cpuField);
}
void BM_gpuOutputWithTexture(benchmark::State& state) {
    timeGpu(
        state, [p = perPoint(state)](const Rig& r) { return r.output(p); }, cpuOutput);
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
BENCHMARK(BM_gpuBlend)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("perPoint")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gpuField)->Arg(0)->ArgName("perPoint")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gpuOutputWithTexture)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("perPoint")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_cpuLength(benchmark::State& state) { timeCpu(state, cpuLength); }
void BM_cpuWidth(benchmark::State& state) { timeCpu(state, cpuWidth); }
void BM_cpuBlend(benchmark::State& state) { timeCpu(state, cpuBlend); }
void BM_cpuField(benchmark::State& state) { timeCpu(state, cpuField); }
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
BENCHMARK(BM_cpuBlend)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("threads")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cpuField)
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

} // namespace
