// What brush strokes leave besides guides, at 10k guides of 32 points on a 20k-triangle UV
// grid: recording a sculpt dab that moved 1 % or 100 % of the guides (onto no stored edits, and
// onto edits of every guide), given the stroke's start set as the brush tool records, applying
// edits of every guide, reading and writing the sculpt section of 10k guides x 31 keys beside a
// bare nlohmann parse and dump of the same text, blending 3 corrective layers over 3 levels and a
// shot of 1 % of the guides, and map-paint stamps (paint and a 3-pass smooth) covering 1 % and
// 10 % of a 100k-vertex map and of a 2048^2 texture. Thread arguments: 1 and 0 (every hardware
// thread); only the texel weights fan out.
#include "brush/BrushToolSettings.h"
#include "brush/mapStamps.h"
#include "brush/recordSculptEdits.h"
#include "guides/Correctives.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "guides/applySculptEdits.h"
#include "guides/sculptGuideHierarchy.h"
#include "images/TexturePaint.h"
#include "images/vertexMapBrushes.h"
#include "mesh/ScalpMesh.h"
#include "strands/parallelFor.h"
#include "uvGridScalp.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace velloran {
namespace {

constexpr int gridCells = 100; // 20,000 triangles
constexpr int guideSide = 100; // 10,000 guides
constexpr std::size_t pointsPerGuide = 32;

const ScalpMesh& scalp() {
    static const auto mesh = bench::uvGridScalp(gridCells);
    return *mesh;
}

// A curved guide of 32 points standing at grid cell (i, j).
std::vector<Vec3f> guidePoints(int i, int j) {
    const float x = (static_cast<float>(i) + 0.5f) / guideSide;
    const float y = (static_cast<float>(j) + 0.5f) / guideSide;
    std::vector<Vec3f> points;
    for (std::size_t k = 0; k < pointsPerGuide; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(pointsPerGuide - 1);
        points.push_back({x + 0.05f * t * t, y + 0.02f * t, 0.2f + 0.3f * t});
    }
    return points;
}

const std::shared_ptr<const GuideSet>& fedGuides() {
    static const std::shared_ptr<const GuideSet> set = [] {
        auto guides = std::make_shared<GuideSet>();
        for (int j = 0; j < guideSide; ++j)
            for (int i = 0; i < guideSide; ++i) {
                Guide& g = guides->addGuide(static_cast<uint64_t>(j * guideSide + i + 1),
                                            guidePoints(i, j));
                g.root = {2 * (j * gridCells + i), 0.25f, 0.25f};
            }
        return guides;
    }();
    return set;
}

// The points bent along +y, more toward the tip: what a dab leaves.
void bend(std::vector<Vec3f>& points, float amount) {
    for (std::size_t k = 1; k < points.size(); ++k)
        points[k].y += amount * static_cast<float>(k * k) / static_cast<float>(points.size());
}

// The fed guides as brushed, every `stride`th bent.
std::shared_ptr<GuideHierarchy> brushedGuides(const GuideSet& from, std::size_t stride) {
    auto brushed = sculptGuideHierarchy(from, "", nullptr);
    for (std::size_t g = 0; g < from.guides.size(); g += stride) {
        std::vector<Vec3f> points = brushed->guide(from.guides[g].id)->points;
        bend(points, 0.01f);
        brushed->setPoints(from.guides[g].id, std::move(points));
    }
    return brushed;
}

const SculptEdits& everyGuideEdited() {
    static const SculptEdits edits = [] {
        SculptEdits all;
        recordSculptEdits(all, *fedGuides(), *brushedGuides(*fedGuides(), 1), 1.0f, &scalp());
        return all;
    }();
    return edits;
}

void RecordSculptEdits(benchmark::State& state) {
    const std::size_t stride = state.range(0) == 1 ? 100 : 1;
    const bool storedEverywhere = state.range(1) == 1;
    const SculptEdits stored = storedEverywhere ? everyGuideEdited() : SculptEdits{};
    const auto fed = fedGuides();
    const auto start = storedEverywhere ? applySculptEdits(fed, stored, 1.0f, &scalp()) : fed;
    const auto brushed = brushedGuides(*start, stride);
    std::size_t changed = 0;
    // Held across iterations, so the copy's teardown falls in the paused part with the copy.
    SculptEdits edits;
    for (auto _ : state) {
        state.PauseTiming();
        edits = stored;
        state.ResumeTiming();
        changed = recordSculptEdits(edits, *fed, *brushed, 1.0f, &scalp(), start.get()).size();
        benchmark::DoNotOptimize(edits);
    }
    state.counters["changed"] = static_cast<double>(changed);
    state.SetLabel(std::string(stride == 1 ? "100 %" : "1 %") +
                   (storedEverywhere ? " onto edits of every guide" : " onto no edits"));
}
BENCHMARK(RecordSculptEdits)
    ->ArgsProduct({{1, 100}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void ApplySculptEdits(benchmark::State& state) {
    const SculptEdits& edits = everyGuideEdited();
    for (auto _ : state)
        benchmark::DoNotOptimize(applySculptEdits(fedGuides(), edits, 1.0f, &scalp()));
    state.counters["guides"] = static_cast<double>(edits.guides.size());
}
BENCHMARK(ApplySculptEdits)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string& sculptText() {
    static const std::string text = SculptEdits::toJson({{"sculpt1", everyGuideEdited()}});
    return text;
}

void SculptSectionRead(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(SculptEdits::fromJson(sculptText()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sculptText().size()));
}
BENCHMARK(SculptSectionRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void SculptSectionWrite(benchmark::State& state) {
    const SculptData data{{"sculpt1", everyGuideEdited()}};
    for (auto _ : state)
        benchmark::DoNotOptimize(SculptEdits::toJson(data));
}
BENCHMARK(SculptSectionWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void JsonParsePeer(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(sculptText()));
}
BENCHMARK(JsonParsePeer)->Unit(benchmark::kMillisecond)->UseRealTime();

void JsonDumpPeer(benchmark::State& state) {
    const nlohmann::json parsed = nlohmann::json::parse(sculptText());
    for (auto _ : state)
        benchmark::DoNotOptimize(parsed.dump());
}
BENCHMARK(JsonDumpPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

// Three levels of the same number of guides (parents, children, grandchildren, each child
// following its parent) at a width scale of 1.5.
const GuideHierarchy& threeLevels() {
    static const GuideHierarchy hierarchy = [] {
        GuideHierarchy h;
        const uint32_t parents = h.addGroup("parents", 0);
        const uint32_t children = h.addGroup("children", parents);
        const uint32_t grandchildren = h.addGroup("grandchildren", children);
        for (int j = 0; j < guideSide; ++j)
            for (int i = 0; i < guideSide; i += 3) {
                const uint64_t parent = h.addGuide(parents, guidePoints(i, j), {});
                if (i + 1 >= guideSide)
                    continue;
                const uint64_t child = h.addChildGuide(children, parent, guidePoints(i + 1, j));
                if (i + 2 < guideSide)
                    h.addChildGuide(grandchildren, child, guidePoints(i + 2, j));
            }
        h.setWidthScale(1.5f);
        h.refresh(&scalp());
        return h;
    }();
    return hierarchy;
}

// Three layers with small offsets for every guide, all weighted at time 1.
const Correctives& threeLayers() {
    static const Correctives correctives = [] {
        Correctives c;
        for (int l = 0; l < 3; ++l) {
            CorrectiveLayer& layer = c.layers.emplace_back();
            layer.name = "layer" + std::to_string(l);
            layer.time = 1.0;
            layer.weight = 0.5f + 0.2f * static_cast<float>(l);
            for (const HierarchyGuide& g : threeLevels().guides)
                layer.offsets[g.id] = std::vector<Vec3f>(
                    g.points.size(), Vec3f{0.001f * static_cast<float>(l + 1), 0.002f, 0.0f});
        }
        return c;
    }();
    return correctives;
}

void CorrectivesBlendAt(benchmark::State& state) {
    const bench::BenchThreads threads(state);
    for (auto _ : state) {
        state.PauseTiming();
        GuideHierarchy guides = threeLevels();
        state.ResumeTiming();
        threeLayers().blendAt(guides, 1.0, &scalp(), nullptr);
        benchmark::DoNotOptimize(guides);
    }
    state.counters["guides"] = static_cast<double>(threeLevels().guides.size());
}
BENCHMARK(CorrectivesBlendAt)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void CorrectivesApplyShot(benchmark::State& state) {
    const bench::BenchThreads threads(state);
    GuideHierarchy edited = threeLevels();
    threeLayers().blendAt(edited, 1.0, &scalp(), nullptr);
    for (std::size_t g = 0; g < edited.guides.size(); g += 100)
        bend(edited.guides[g].points, 0.01f);
    edited.invalidateHash();
    std::size_t rewritten = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Correctives correctives = threeLayers();
        state.ResumeTiming();
        rewritten = correctives.applyShot("layer1", threeLevels(), edited, 1.0, &scalp()).size();
        benchmark::DoNotOptimize(correctives);
    }
    state.counters["rewritten"] = static_cast<double>(rewritten);
}
BENCHMARK(CorrectivesApplyShot)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// 317 x 317 points: 100,489 vertices.
const ScalpMesh& mapScalp() {
    static const auto mesh = bench::uvGridScalp(316);
    return *mesh;
}

float dabRadius(double share) { return static_cast<float>(std::sqrt(share / std::numbers::pi)); }

// A paint dab toward the value, or a smooth dab of 3 passes.
MapStampPlan stampPlan(bool smooth, float value) {
    BrushToolSettings settings;
    settings.smoothStrength = 3.0f;
    BrushParams dab;
    dab.mode = smooth ? BrushMode::smooth : BrushMode::paint;
    dab.strength = 0.5f;
    dab.value = value;
    return strokeStampPlan(settings, dab, 1, false, 1.0f);
}

// Stripes of 0 to 6/7, so smoothing always has something to even out.
float stripe(std::size_t i) { return static_cast<float>(i % 7) / 7.0f; }

// Arguments: threads, share of the map covered in percent, 1 for a 3-pass smooth.
void StampVertexMap(benchmark::State& state) {
    const bench::BenchThreads threads(state);
    static const VertexNeighbors neighbors = vertexNeighbors(mapScalp());
    std::vector<float> values(mapScalp().points().size());
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = stripe(i);
    // Alternate paint values, so every dab changes what it reaches.
    const MapStampPlan plans[] = {stampPlan(state.range(2) == 1, 0.2f),
                                  stampPlan(state.range(2) == 1, 0.8f)};
    const MapStampPlan& plan = plans[0];
    const MapPaintTarget target{&values, &neighbors, nullptr, 1};
    const float radius = dabRadius(static_cast<double>(state.range(1)) / 100.0);
    // The middle vertex, on the surface; one untimed stamp builds the scalp's lookup caches.
    const Vec3f centre = mapScalp().points()[mapScalp().points().size() / 2];
    int64_t changed = stampBrush(target, mapScalp(), plan, centre, radius, {}, true);
    std::size_t dab = 0;
    for (auto _ : state)
        changed = stampBrush(target, mapScalp(), plans[++dab % 2], centre, radius, {}, true);
    state.counters["changed"] = static_cast<double>(changed);
    state.SetLabel(std::to_string(state.range(1)) + " %" + (plan.smooth ? " smooth" : " paint"));
}
BENCHMARK(StampVertexMap)
    ->ArgsProduct({{1, 0}, {1, 10}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void StampTexture(benchmark::State& state) {
    const bench::BenchThreads threads(state);
    static TexturePaint paint = [] {
        TexturePaint striped(scalp(), 2048, 2048, 0.5f);
        std::vector<float>& pixels = striped.mutablePixels();
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = stripe(i);
        return striped;
    }();
    const MapStampPlan plans[] = {stampPlan(state.range(2) == 1, 0.2f),
                                  stampPlan(state.range(2) == 1, 0.8f)};
    const MapStampPlan& plan = plans[0];
    const MapPaintTarget target{nullptr, nullptr, &paint, 1};
    const float radius = dabRadius(static_cast<double>(state.range(1)) / 100.0);
    const Vec3f centre = paint.position(1024, 1024);
    int64_t changed = stampBrush(target, scalp(), plan, centre, radius, {}, true);
    std::size_t dab = 0;
    for (auto _ : state)
        changed = stampBrush(target, scalp(), plans[++dab % 2], centre, radius, {}, true);
    state.counters["changed"] = static_cast<double>(changed);
    paint.takeDirty();
    state.SetLabel(std::to_string(state.range(1)) + " %" + (plan.smooth ? " smooth" : " paint"));
}
BENCHMARK(StampTexture)
    ->ArgsProduct({{1, 0}, {1, 10}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace velloran
