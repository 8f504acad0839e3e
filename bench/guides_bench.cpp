// Guide tubes, tube cross-section queries, part-line queries against CGAL's AABB tree over the
// same segments, automatic parts, guide data read and written beside the JSON library's own
// parse and dump of the same text, hierarchy refreshes and hashes. Every case runs at 1 thread
// and at all threads (argument 0); CGAL's queries run through the same parallel loop as ours.
#include "guides/CustomTubeShape.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"
#include "guides/GuideTube.h"
#include "guides/PartLines.h"
#include "guides/PartSet.h"
#include "guides/builtinTubeShapes.h"
#include "guides/detail/readGuideData.h"
#include "guides/outlineQueries.h"
#include "guides/resolveParts.h"
#include "guides/splitGuidesArray.h"
#include "guides/tests/combedGrid.h"
#include "mesh/ScalpMesh.h"
#include "mesh/tests/bumpySphere.h"
#include "mesh/tests/cageFixtures.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <CGAL/AABB_segment_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Simple_cartesian.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace velloran {
namespace {

using testing::TestRandom;

constexpr float noLimit = std::numeric_limits<float>::infinity();

void threadArgs(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
}

// Our loops use this thread count for the case.
struct ThreadScope {
    explicit ThreadScope(int64_t n) { setThreadCount(static_cast<std::size_t>(n)); }
    ~ThreadScope() { setThreadCount(0); }
};

// Queries go through the shared parallel loop in chunks of at least this many.
constexpr std::size_t queryGrain = 1024;

// ---- guide tubes ----

constexpr std::size_t guideCount = 10000;
constexpr std::size_t guidePoints = 16;

struct Guides {
    std::vector<Vec3f> points; // guidePoints per guide
    TubeSpec spec;
    Guides() {
        TestRandom random(3);
        for (std::size_t g = 0; g < guideCount; ++g) {
            Vec3f p{random.between(-1, 1), random.between(-1, 1), 0};
            const float curl = random.between(0.5f, 3.0f);
            for (std::size_t i = 0; i < guidePoints; ++i) {
                const float t = static_cast<float>(i);
                p += Vec3f{0.02f * std::cos(curl * t), 0.02f * std::sin(curl * t), 0.05f};
                points.push_back(p);
            }
        }
        spec.shape = 1;
        spec.width = {0.1f, 0.08f, 0.05f, 0.02f};
        spec.aspect = {0.3f, 0.4f, 0.5f, 0.6f};
        spec.twist = {0, 0.5f, 1, 1.5f};
    }
    static const Guides& get() {
        static const Guides guides;
        return guides;
    }
};

void BM_GuideTubeBuild(benchmark::State& state) {
    const Guides& guides = Guides::get();
    ThreadScope threads(state.range(0));
    std::vector<GuideTube> tubes(guideCount);
    for (auto _ : state) {
        parallelFor(
            0, guideCount,
            [&](std::size_t g) {
                tubes[g] = GuideTube(guides.points.data() + g * guidePoints, guidePoints, {1, 0, 0},
                                     guides.spec, 1.0f);
            },
            64);
        benchmark::DoNotOptimize(tubes.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * guideCount));
}

// ---- cross-section queries ----

constexpr std::size_t profileQueryCount = 10000000;

struct ProfileQueries {
    std::vector<ProfilePoint> points;
    std::shared_ptr<const CustomTubeShape> shape; // 12 control points
    ProfileQueries() {
        TestRandom random(5);
        for (std::size_t i = 0; i < profileQueryCount; ++i)
            points.push_back({random.between(-1.5f, 1.5f), random.between(-1.5f, 1.5f)});
        std::vector<ProfilePoint> control;
        for (int k = 0; k < 12; ++k) {
            const double a = 2.0 * std::numbers::pi * k / 12;
            const double r = k % 2 ? 0.7 : 1.0;
            control.push_back(
                {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))});
        }
        shape = makeCustomTubeShape("star", control, false);
    }
    static const ProfileQueries& get() {
        static const ProfileQueries queries;
        return queries;
    }
};

void profileQueries(benchmark::State& state, const TubeProfile& profile, bool round, float aspect) {
    const ProfileQueries& queries = ProfileQueries::get();
    ThreadScope threads(state.range(0));
    std::vector<float> out(profileQueryCount);
    for (auto _ : state) {
        parallelFor(
            0, profileQueryCount,
            [&](std::size_t i) {
                const ProfilePoint& p = queries.points[i];
                out[i] = outlineDepth(profile, round, p.x, p.y) +
                         outlineDistanceOutside(profile, round, aspect, p.x, p.y, 0.5f);
            },
            queryGrain);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * profileQueryCount));
}

void BM_ProfileQueriesCustom(benchmark::State& state) {
    profileQueries(state, ProfileQueries::get().shape->profile, false, 0.7f);
}

void BM_ProfileQueriesRound(benchmark::State& state) {
    profileQueries(state, builtinTubeProfile(0), true, 1.0f);
}

// ---- part lines against CGAL ----

constexpr std::size_t lineCount = 20;
constexpr std::size_t linePoints = 256;
constexpr std::size_t nearestQueryCount = 1000000;

struct PartScene {
    std::shared_ptr<const ScalpMesh> scalp;
    std::unique_ptr<const PartLines> lines;
    std::vector<Vec3f> queries;
    PartScene() {
        std::vector<Vec3f> points = testing::quadGrid(200, 200, false, 0.005f).points();
        for (Vec3f& p : points)
            p.z = 0.1f * std::sin(6 * p.x) * std::cos(4 * p.y);
        scalp = std::make_shared<const ScalpMesh>(
            testing::quadGrid(200, 200, false, 0.005f).withPoints(std::move(points)));
        PartSet parts;
        for (std::size_t k = 0; k < lineCount; ++k) {
            PartSet::Part& part = parts.parts.emplace_back();
            part.name = "p" + std::to_string(k);
            for (std::size_t i = 0; i < linePoints; ++i) {
                const float x = 0.05f + 0.9f * static_cast<float>(i) / (linePoints - 1);
                const float y = (static_cast<float>(k) + 0.5f) / lineCount +
                                0.01f * std::sin(20 * x + static_cast<float>(k));
                part.points.push_back(scalp->closestPoint({x, y, 1}, noLimit).location);
            }
        }
        lines = std::make_unique<const PartLines>(parts, *scalp);
        TestRandom random(9);
        for (std::size_t i = 0; i < nearestQueryCount; ++i) {
            const Vec3f p{random.next(), random.next(), 0};
            queries.push_back(scalp->closestPoint(p, noLimit).position +
                              Vec3f{0, 0, random.between(-0.01f, 0.01f)});
        }
    }
    static const PartScene& get() {
        static const PartScene scene;
        return scene;
    }
};

void BM_PartLinesNearest(benchmark::State& state) {
    const PartScene& scene = PartScene::get();
    ThreadScope threads(state.range(0));
    std::vector<PartHit> out(nearestQueryCount);
    const std::string all;
    for (auto _ : state) {
        parallelFor(
            0, nearestQueryCount,
            [&](std::size_t i) { out[i] = scene.lines->nearest(scene.queries[i], all); },
            queryGrain);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * nearestQueryCount));
}

using Kernel = CGAL::Simple_cartesian<double>;
using CgalSegments = std::vector<Kernel::Segment_3>;
using CgalPrimitive = CGAL::AABB_segment_primitive<Kernel, CgalSegments::const_iterator>;
using CgalTree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, CgalPrimitive>>;

Kernel::Point_3 cgalPoint(const Vec3f& p) { return {p.x, p.y, p.z}; }

// The same 5,100 segments in one tree, ready for distance queries.
struct CgalLines {
    CgalSegments segments;
    CgalTree tree;
    CgalLines() {
        for (const std::vector<Vec3f>& line : PartScene::get().lines->restPoints)
            for (std::size_t j = 0; j + 1 < line.size(); ++j)
                segments.emplace_back(cgalPoint(line[j]), cgalPoint(line[j + 1]));
        tree.rebuild(segments.begin(), segments.end());
        tree.accelerate_distance_queries();
    }
    static const CgalLines& get() {
        static const CgalLines lines;
        return lines;
    }
};

void BM_CgalClosestSegment(benchmark::State& state) {
    const PartScene& scene = PartScene::get();
    const CgalLines& cgal = CgalLines::get();
    ThreadScope threads(state.range(0));
    std::vector<Kernel::Point_3> out(nearestQueryCount);
    for (auto _ : state) {
        parallelFor(
            0, nearestQueryCount,
            [&](std::size_t i) {
                out[i] = cgal.tree.closest_point_and_primitive(cgalPoint(scene.queries[i])).first;
            },
            queryGrain);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["segments"] = static_cast<double>(cgal.segments.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * nearestQueryCount));
}

// ---- automatic parts ----

// A grid scalp of 316 x 316 = 99,856 vertices over [0, 1]².
const ScalpMesh& largeGrid() {
    static const ScalpMesh scalp = testing::quadGrid(315, 315, false, 1.0f / 315);
    return scalp;
}

void BM_ResolveParts(benchmark::State& state) {
    const auto side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(state.range(0)))));
    const StrandSet strands = testing::combedStrands(largeGrid(), side, testing::partedAtHalf);
    ThreadScope threads(state.range(1));
    std::size_t parts = 0;
    for (auto _ : state)
        parts = resolveParts(strands, largeGrid(), 60, 0.2f).parts.size();
    state.counters["parts"] = static_cast<double>(parts);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * strands.strandCount()));
}

// ---- guide data ----

constexpr std::size_t dataGuideCount = 100000;
constexpr std::size_t dataGuidePoints = 16;

// Guides of 16 points with a per-guide and a per-point attribute; every fifth one follows a
// primary of the root group.
GuideHierarchy dataHierarchy() {
    GuideHierarchy h;
    GuideGroup& root = h.groups.emplace_back();
    root.id = 1;
    root.name = "primary";
    GuideGroup& children = h.groups.emplace_back();
    children.id = 2;
    children.name = "children";
    children.parent = 1;
    h.nextGroupId = 3;
    TestRandom random(11);
    h.guides.resize(dataGuideCount);
    for (std::size_t i = 0; i < dataGuideCount; ++i) {
        HierarchyGuide& g = h.guides[i];
        g.id = i + 1;
        g.attributes["clump"] = random.next();
        std::vector<float>& curl = g.pointAttributes["curl"];
        for (std::size_t k = 0; k < dataGuidePoints; ++k)
            curl.push_back(random.next());
        if (i % 5 == 4) {
            g.group = 2;
            g.parent = i; // the primary just before
            for (std::size_t k = 0; k < dataGuidePoints; ++k)
                g.offsets.push_back({random.between(-1, 1), random.between(-1, 1), 0});
            continue;
        }
        g.group = 1;
        g.root = {static_cast<int32_t>(i % 5000), random.next() * 0.5f, random.next() * 0.5f};
        Vec3f p{random.between(-1, 1), random.between(-1, 1), random.between(-1, 1)};
        for (std::size_t k = 0; k < dataGuidePoints; ++k) {
            p += Vec3f{random.between(-0.02f, 0.02f), random.between(-0.02f, 0.02f), 0.05f};
            g.points.push_back(p);
            g.rootLocal.push_back(p * 0.5f);
        }
        g.frameUpLocal = {0, 1, 0};
    }
    h.rebuildIndex();
    h.nextGuideId = dataGuideCount + 1;
    h.refresh(nullptr);
    return h;
}

struct GuideData {
    GuideHierarchy hierarchy = dataHierarchy();
    std::string text = writeGuideHierarchy(hierarchy);
    nlohmann::json parsed = nlohmann::json::parse(text);
    static const GuideData& get() {
        static const GuideData data;
        return data;
    }
};

void setBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_WriteGuideHierarchy(benchmark::State& state) {
    const GuideData& data = GuideData::get();
    ThreadScope threads(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(writeGuideHierarchy(data.hierarchy));
    setBytes(state, data.text.size());
}

void BM_ReadGuideHierarchyFast(benchmark::State& state) {
    const GuideData& data = GuideData::get();
    ThreadScope threads(state.range(0));
    std::size_t guides = 0;
    for (auto _ : state) {
        std::optional<GuideHierarchy> h = detail::readGuideDataFast(data.text);
        guides = h ? h->guides.size() : 0;
    }
    state.counters["guides"] = static_cast<double>(guides); // 0 would mean it fell back
    setBytes(state, data.text.size());
}

void BM_ReadGuideHierarchySlow(benchmark::State& state) {
    const GuideData& data = GuideData::get();
    ThreadScope threads(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(detail::readGuideDataSlow(data.text).guides.data());
    setBytes(state, data.text.size());
}

// The serial scan in front of the parallel read.
void BM_SplitGuidesArray(benchmark::State& state) {
    const GuideData& data = GuideData::get();
    for (auto _ : state)
        benchmark::DoNotOptimize(splitGuidesArray(data.text).elements.size());
    setBytes(state, data.text.size());
}

// The references: the JSON library's parse of the same text into its tree, and its dump.
void BM_JsonParseGuideData(benchmark::State& state) {
    const GuideData& data = GuideData::get();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(data.text).size());
    setBytes(state, data.text.size());
}

void BM_JsonDumpGuideData(benchmark::State& state) {
    const GuideData& data = GuideData::get();
    for (auto _ : state)
        benchmark::DoNotOptimize(data.parsed.dump());
    setBytes(state, data.text.size());
}

void BM_HashGuideHierarchy(benchmark::State& state) {
    GuideHierarchy h = GuideData::get().hierarchy;
    for (auto _ : state) {
        h.invalidateHash();
        benchmark::DoNotOptimize(h.hash());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * h.guides.size()));
}

// ---- refresh on a scalp ----

constexpr std::size_t refreshPrimaries = 1000;
constexpr std::size_t refreshChildren = 50000;

// 1,000 primaries rooted over a bumpy sphere of 50,000 triangles, 50 following children each;
// every other primary a ribbon, so rolls and root bends are derived too.
struct RefreshScene {
    ScalpMesh scalp = testing::makeBumpySphere(125, 200);
    GuideHierarchy hierarchy;
    RefreshScene() {
        GuideHierarchy& h = hierarchy;
        h.groups = {{1, "primary", 0, false, {}}, {2, "children", 1, false, {}}};
        TestRandom random(13);
        for (std::size_t i = 0; i < refreshPrimaries; ++i) {
            HierarchyGuide& g = h.guides.emplace_back();
            g.id = i + 1;
            g.group = 1;
            const Vec3f on =
                normalized({random.between(-1, 1), random.between(-1, 1), random.between(-1, 1)});
            for (std::size_t k = 0; k < dataGuidePoints; ++k)
                g.points.push_back(on * (1.0f + 0.02f * static_cast<float>(k)) +
                                   Vec3f{0.01f * static_cast<float>(k), 0, 0});
            if (i % 2 == 1) {
                g.tube.shape = 1;
                g.tube.aspect = {0.3f};
            }
        }
        for (std::size_t c = 0; c < refreshChildren; ++c) {
            HierarchyGuide& g = h.guides.emplace_back();
            g.id = refreshPrimaries + c + 1;
            g.group = 2;
            g.parent = c % refreshPrimaries + 1;
            g.offsets = {{random.between(-1, 1), random.between(-1, 1), 0},
                         {random.between(-1, 1), random.between(-1, 1), 0}};
        }
        h.rebuildIndex();
        h.refresh(&scalp);
    }
    static const RefreshScene& get() {
        static const RefreshScene scene;
        return scene;
    }
};

void BM_RefreshGuideHierarchy(benchmark::State& state) {
    const RefreshScene& scene = RefreshScene::get();
    ThreadScope threads(state.range(0));
    GuideHierarchy h = scene.hierarchy;
    for (auto _ : state)
        h.refresh(&scene.scalp);
    state.counters["triangles"] = static_cast<double>(scene.scalp.triangles().size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * h.guides.size()));
}

BENCHMARK(BM_GuideTubeBuild)->Apply(threadArgs);
BENCHMARK(BM_ProfileQueriesCustom)->Apply(threadArgs);
BENCHMARK(BM_ProfileQueriesRound)->Apply(threadArgs);
BENCHMARK(BM_PartLinesNearest)->Apply(threadArgs);
BENCHMARK(BM_CgalClosestSegment)->Apply(threadArgs);
BENCHMARK(BM_ResolveParts)
    ->ArgsProduct({{10000, 200000}, {1, 0}})
    ->ArgNames({"strands", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteGuideHierarchy)->Apply(threadArgs);
BENCHMARK(BM_ReadGuideHierarchyFast)->Apply(threadArgs);
BENCHMARK(BM_ReadGuideHierarchySlow)->Apply(threadArgs);
BENCHMARK(BM_SplitGuidesArray)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParseGuideData)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonDumpGuideData)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashGuideHierarchy)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshGuideHierarchy)->Apply(threadArgs);

} // namespace
} // namespace velloran
