// Reading a baked simulation back: the exchange curves reader and the frame reader of a bake
// against the archive layer's own reads of the same sample (the floor: what any reader must
// decode). A bake holds guides, so the sizes are thousands of guides of 24 points.

#include "exchange/AlembicCurvesReader.h"
#include "exchange/alembic/Archive.h"
#include "exchange/alembic/ArchiveWriter.h"
#include "exchange/alembic/CurvesReader.h"
#include "exchange/alembic/CurvesWriter.h"
#include "exchange/alembic/GeomParam.h"
#include "exchange/alembic/TimeSampling.h"
#include "guides/GuideSet.h"
#include "simulation/readSimulationCache.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace velloran {
namespace {

constexpr int kFrames = 8;
constexpr int32_t kPointsPerGuide = 24;
constexpr double kFrameTime = 1.0 / 24.0;

// One bake file per guide count, written once per process and removed at exit.
class BakeFiles {
public:
    ~BakeFiles() {
        for (const auto& [guides, path] : paths_)
            std::filesystem::remove(path);
    }

    const std::string& path(int64_t guides) {
        auto [it, added] = paths_.try_emplace(guides);
        if (added)
            it->second = write(guides);
        return it->second;
    }

private:
    static std::string write(int64_t guides) {
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("velloran_simulation_bench_" + std::to_string(guides) + ".abc"))
                                     .string();
        abc::ArchiveWriter writer(path);
        const uint32_t ts =
            writer.addTimeSampling(abc::TimeSampling::uniform(kFrameTime, kFrameTime));
        abc::CurvesWriter curves = writer.top().addCurves("sim", ts);
        abc::GeomParamWriter ids =
            curves.addParam("strandId", abc::ParamType::UInt64, abc::GeometryScope::Uniform);
        abc::GeomParamWriter wetness =
            curves.addParam("wetness", abc::ParamType::Float, abc::GeometryScope::Vertex);
        const std::size_t points = static_cast<std::size_t>(guides) * kPointsPerGuide;
        std::vector<uint64_t> guideIds(static_cast<std::size_t>(guides));
        for (std::size_t g = 0; g < guideIds.size(); ++g)
            guideIds[g] = 1000 + g;
        const std::vector<int32_t> counts(static_cast<std::size_t>(guides), kPointsPerGuide);
        std::vector<Vec3f> positions(points);
        std::vector<float> wet(points);
        for (int f = 0; f < kFrames; ++f) {
            for (std::size_t p = 0; p < points; ++p) {
                positions[p] = {float(p % 97), float(p % kPointsPerGuide), float(f) + 0.001f * p};
                wet[p] = 0.1f * float(f);
            }
            curves.set({positions, counts, std::nullopt, std::nullopt});
            ids.set(std::span<const uint64_t>(guideIds));
            wetness.set(std::span<const float>(wet));
        }
        writer.close();
        return path;
    }

    std::map<int64_t, std::string> paths_;
};

BakeFiles& bakeFiles() {
    static BakeFiles files;
    return files;
}

void setPointCounters(benchmark::State& state) {
    const double points = double(state.range(0)) * kPointsPerGuide;
    state.counters["points/s"] =
        benchmark::Counter(points * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The floor: positions, counts, ids and the one attribute of a sample as the layer decodes
// them, into new arrays (fresh = 1, as a reader handing out new strands must) or into the same
// arrays every time (fresh = 0: decoding alone, no page touched for the first time).
void BM_LayerSampleRead(benchmark::State& state) {
    const abc::Archive archive(bakeFiles().path(state.range(0)));
    const abc::CurvesReader curves(archive.top().child(0));
    const abc::SampleSelector at = abc::SampleSelector::atTime(3 * kFrameTime);
    const abc::GeomParam idParam(curves.arbGeomParams(), "strandId");
    const abc::GeomParam wetParam(curves.arbGeomParams(), "wetness");
    const bool fresh = state.range(1) != 0;
    abc::CurvesReader::Sample sample;
    std::vector<uint64_t> ids;
    std::vector<float> wetness;
    for (auto _ : state) {
        if (fresh) {
            sample = {};
            ids = {};
            wetness = {};
        }
        curves.read(at, sample);
        idParam.readExpanded<uint64_t>(at, ids);
        wetParam.readExpanded<float>(at, wetness);
        benchmark::DoNotOptimize(sample.positions.data());
        benchmark::DoNotOptimize(wetness.data());
    }
    setPointCounters(state);
}

// The strands at a sample's time, and a quarter between two samples (two more position reads
// and the blend).
void BM_CurvesReaderRead(benchmark::State& state) {
    const AlembicCurvesReader reader(bakeFiles().path(state.range(0)), "");
    const double time = state.range(1) == 0 ? 3 * kFrameTime : 3.25 * kFrameTime;
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.read(time).pointCount());
    setPointCounters(state);
}

// The bake's frame reader: the strands made into a guide set with wetness.
void BM_BakeFrameReader(benchmark::State& state) {
    const std::shared_ptr<const BakedSimulation> bake =
        readSimulationCache(bakeFiles().path(state.range(0)), "", 0);
    const double time = state.range(1) == 0 ? 3 * kFrameTime : 3.25 * kFrameTime;
    for (auto _ : state)
        benchmark::DoNotOptimize(bake->frameReader(time)->guides.size());
    setPointCounters(state);
}

BENCHMARK(BM_LayerSampleRead)
    ->ArgNames({"guides", "fresh"})
    ->ArgsProduct({{1000, 20000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurvesReaderRead)
    ->ArgNames({"guides", "between"})
    ->ArgsProduct({{1000, 20000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BakeFrameReader)
    ->ArgNames({"guides", "between"})
    ->ArgsProduct({{1000, 20000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velloran
