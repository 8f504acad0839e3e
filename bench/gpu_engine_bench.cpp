// The OpenGL look engine on the context the tests use (EGL surfaceless on Mesa here): strand
// uploads of one 128 MiB binding's worth against a plain memcpy, the per-strand data fill, and
// a cold compile of the kernels against a restore from the program-binary cache. On llvmpipe
// the ratios matter; the absolute GPU figures only mean something on real hardware.

#include "gpu/GLKernelTable.h"
#include "gpu/GLLookEngine.h"
#include "gpu/LookKind.h"
#include "gpu/StrandData.h"
#include "gpu/tests/GLTestContext.h"
#include "graph/StrandChanges.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace velloran;
using namespace velloran::gpu;

constexpr uint64_t kStrands = 640000;
constexpr uint64_t kPoints = 16;

// Mesa's own shader cache starts empty in a folder of this run, for every case of the program,
// and the folder goes when the program ends. It stays on: llvmpipe offers no program binary
// format without it, so the program-binary cache could not restore.
class RunFolder {
public:
    RunFolder() {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path / "mesa");
        ::setenv("MESA_SHADER_CACHE_DIR", (path / "mesa").c_str(), 1);
        ::setenv("VELLORAN_GL_CACHE", "", 1);
    }
    ~RunFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("velloran_gpu_bench_" + std::to_string(::getpid()));
};
const RunFolder kRunFolder;

std::shared_ptr<StrandSet> groom(uint64_t firstId) {
    auto set = std::make_shared<StrandSet>();
    set->resetUniform(kStrands, kPoints);
    std::vector<uint64_t>& ids = set->ids.mutate(set->arrayMutex);
    for (uint64_t s = 0; s < kStrands; ++s)
        ids[s] = firstId + s;
    std::vector<Vec3f>& points = set->mutablePoints();
    for (uint64_t p = 0; p < points.size(); ++p)
        points[p] = Vec3f{float(p % 97), float(p % 16), float(p / 16) * 1e-4f};
    return set;
}

std::shared_ptr<StrandSet> dabbed(const StrandSet& set, const std::vector<uint32_t>& strands,
                                  float by) {
    auto next = std::make_shared<StrandSet>(set);
    for (const uint32_t s : strands) {
        Vec3f* p = next->mutableStrandPoints(s);
        for (uint64_t k = 0; k < kPoints; ++k)
            p[k].y += by;
    }
    return next;
}

// A brush dab: 1 % of the strands, in 64 clusters of 100 neighbours.
std::vector<uint32_t> dabStrands() {
    std::vector<uint32_t> strands;
    for (uint32_t c = 0; c < 64; ++c) {
        for (uint32_t k = 0; k < 100; ++k)
            strands.push_back(c * 10000 + k);
    }
    return strands;
}

void uploadBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kStrands * kPoints * 12));
}

void BM_memcpyOfTheStrands(benchmark::State& state) {
    const auto set = groom(0);
    std::vector<Vec3f> copy(set->pointCount());
    for (auto _ : state) {
        std::memcpy(copy.data(), set->points.get().data(), copy.size() * sizeof(Vec3f));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    uploadBytes(state);
}
BENCHMARK(BM_memcpyOfTheStrands)->Unit(benchmark::kMillisecond);

void BM_uploadStrandsFull(benchmark::State& state) {
    test::GLTestContext context;
    if (!context.ok()) {
        state.SkipWithError(context.reason().c_str());
        return;
    }
    auto engine = createGLLookEngine();
    const std::shared_ptr<const StrandSet> sets[2] = {groom(0), groom(1)};
    engine->uploadStrands(sets[1], nullptr, nullptr); // the buffers exist from here on
    uint64_t i = 0;
    for (auto _ : state) {
        engine->uploadStrands(sets[i++ & 1], nullptr, nullptr);
        engine->finish();
    }
    state.counters["partial"] = engine->lastUploadPartial;
    uploadBytes(state);
}
BENCHMARK(BM_uploadStrandsFull)->Unit(benchmark::kMillisecond);

void BM_uploadStrandsDab(benchmark::State& state) {
    test::GLTestContext context;
    if (!context.ok()) {
        state.SkipWithError(context.reason().c_str());
        return;
    }
    auto engine = createGLLookEngine();
    const auto base = groom(0);
    const std::vector<uint32_t> strands = dabStrands();
    const StrandChanges changes(strands);
    const std::shared_ptr<const StrandSet> sets[2] = {dabbed(*base, strands, 0.1f),
                                                      dabbed(*base, strands, 0.2f)};
    engine->uploadStrands(base, nullptr, nullptr);
    uint64_t i = 0;
    for (auto _ : state) {
        engine->uploadStrands(sets[i++ & 1], nullptr, &changes);
        engine->finish();
    }
    state.counters["partial"] = engine->lastUploadPartial;
    state.counters["MB"] = engine->lastUploadMegabytes;
}
BENCHMARK(BM_uploadStrandsDab)->Unit(benchmark::kMillisecond);

void BM_strandDataFill(benchmark::State& state) {
    const auto set = groom(0);
    const std::vector<Vec3f> normals(kStrands, Vec3f{0, 1, 0});
    const std::vector<uint8_t> onScalp(kStrands, 1);
    std::vector<StrandDataNode> nodes;
    for (const LookKind kind : {LookKind::Length, LookKind::Noise, LookKind::Curl,
                                LookKind::Transform, LookKind::Flyaway})
        nodes.push_back(StrandDataNode{kindNumber(kind), 7});
    const StrandDataLayout layout = strandDataLayout(nodes);
    // The table stays between fills, as the engine keeps it between plans.
    std::vector<uint32_t> table(4 * layout.blockCount * kStrands);
    struct Job {
        const std::vector<uint64_t>* ids;
        const std::vector<Vec3f>* normals;
        const std::vector<uint8_t>* onScalp;
        const std::vector<StrandDataNode>* nodes;
        const StrandDataLayout* layout;
        uint32_t* table;
    } job{&set->ids.get(), &normals, &onScalp, &nodes, &layout, table.data()};
    for (auto _ : state) {
        runWithThreads(
            static_cast<std::size_t>(state.range(0)),
            [](void* context) {
                const Job& j = *static_cast<const Job*>(context);
                fillStrandData(*j.ids, *j.normals, *j.onScalp, *j.nodes, *j.layout, j.table);
            },
            &job);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kStrands));
}
BENCHMARK(BM_strandDataFill)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond);

// The helper probe stands in for all 64 kernels (none of the table is built yet), each text
// made unique so that no compile is answered by another one's.
std::vector<std::string> probeKernels() {
    std::vector<std::string> sources;
    for (int k = 0; k < kernelCount; ++k)
        sources.push_back(std::string(glHelperProbeSource()) + "// kernel " + std::to_string(k) +
                          "\r\n");
    return sources;
}

// The probe kernels for one case: the program's other cases run the table's.
class ProbeKernels {
public:
    ProbeKernels() { gpu::detail::replaceGLKernelSources(probeKernels()); }
    ~ProbeKernels() { gpu::detail::replaceGLKernelSources({}); }
    ProbeKernels(const ProbeKernels&) = delete;
    ProbeKernels& operator=(const ProbeKernels&) = delete;
};

// Starts an engine on a new context and waits for every kernel; whether all were restored.
bool startAndWait(benchmark::State& state) {
    test::GLTestContext context;
    if (!context.ok()) {
        state.SkipWithError(context.reason().c_str());
        return false;
    }
    auto engine = createGLLookEngine();
    for (int k = 0; k < kernelCount; ++k)
        engine->kernelReady(k, true);
    return engine->kernelsRestored();
}

// A new salt per start changes every text, so that Mesa's shader cache has none of them.
void BM_kernelsColdCompile(benchmark::State& state) {
    const ProbeKernels probes;
    ::setenv("VELLORAN_GL_CACHE", "", 1);
    uint64_t start = 0;
    for (auto _ : state) {
        ::setenv("VELLORAN_GL_SALT", ("cold " + std::to_string(start++)).c_str(), 1);
        benchmark::DoNotOptimize(startAndWait(state));
    }
    ::unsetenv("VELLORAN_GL_SALT");
}
BENCHMARK(BM_kernelsColdCompile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_kernelsRestoredFromCache(benchmark::State& state) {
    const ProbeKernels probes;
    ::setenv("VELLORAN_GL_SALT", "restore", 1);
    ::setenv("VELLORAN_GL_CACHE", (kRunFolder.path / "glcache").c_str(), 1);
    startAndWait(state);
    bool restored = true;
    for (auto _ : state)
        restored = startAndWait(state) && restored;
    state.counters["restored"] = restored;
    ::setenv("VELLORAN_GL_CACHE", "", 1);
    ::unsetenv("VELLORAN_GL_SALT");
}
BENCHMARK(BM_kernelsRestoredFromCache)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
