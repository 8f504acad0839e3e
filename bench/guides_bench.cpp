// Guide tubes, tube cross-section queries, part-line queries against CGAL's AABB tree over the
// same segments, automatic parts, guide data read and written beside the JSON library's own
// parse and dump of the same text, hierarchy refreshes and hashes. Every case runs at 1 thread
// and at all threads (argument 0); CGAL's queries run through the same parallel loop as ours.
#include "guides/CustomTubeShape.h"
#include "guides/FlowField.h"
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
#include "mesh/BoundsFit.h"
#include "mesh/ScalpMesh.h"
#include "mesh/tests/bumpySphere.h"
#include "mesh/tests/cageFixtures.h"
#include "nanoflannPoints.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <CGAL/AABB_segment_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Simple_cartesian.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace velloran {
namespace {

using testkit::TestRandom;

// Handed to closestPoint as its distance limit, so no finite distance can exceed it and a query
// far above the surface still gets a point.
constexpr float noLimit = std::numeric_limits<float>::infinity();

// Registers two runs of a case, argument 1 and then argument 0. Wall-clock time is used because
// CPU time is taken from the benchmark's own thread by default and would miss work done on the
// other threads.
void threadArgs(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
}

// Our loops use this thread count for the case.
struct ThreadScope {
    // Changes the setting for the whole process and puts it back to 0 at the end, not to the
    // earlier value, so scopes must not be nested. The cases fetch their shared scenes before
    // making one of these, so a scene built on first use is built at the default count even in the
    // 1-thread run.
    explicit ThreadScope(int64_t n) { setThreadCount(static_cast<std::size_t>(n)); }
    ~ThreadScope() { setThreadCount(0); }
};

// Queries go through the shared parallel loop in chunks of at least this many.
constexpr std::size_t queryGrain = 1024;

// ---- guide tubes ----

constexpr std::size_t guideCount = 10000;
// Also the stride of the flat points array: guide g starts at g * 16, so guide 2 covers entries 32
// to 47.
constexpr std::size_t guidePoints = 16;

struct Guides {
    std::vector<Vec3f> points; // guidePoints per guide
    TubeSpec spec;
    // The fixed seed makes the same guides in each run. A guide climbs 0.05 per point while its
    // sideways step of 0.02 turns by the guide's own curl, which gives a helix. The step is added
    // before the point is stored, so the first stored point is already (0.02, 0, 0.05) away from
    // the random start.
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
        // Width, aspect and twist each get four different values, so none of them is constant
        // along the tube.
        spec.shape = 1;
        spec.width = {0.1f, 0.08f, 0.05f, 0.02f};
        spec.aspect = {0.3f, 0.4f, 0.5f, 0.6f};
        spec.twist = {0, 0.5f, 1, 1.5f};
    }
    // A function-local static is built once, on the first call, even when threads race for it.
    // Cases that share the scene therefore pay for it once, and they pay before their timed loop.
    // The other get() functions here work the same way.
    static const Guides& get() {
        static const Guides guides;
        return guides;
    }
};

// The tube array is allocated once, outside the timing. From the second pass on, an assignment
// replaces a tube that is already built, so that replacement is part of the measured cost.
void BM_GuideTubeBuild(benchmark::State& state) {
    const Guides& guides = Guides::get();
    ThreadScope threads(state.range(0));
    std::vector<GuideTube> tubes(guideCount);
    for (auto _ : state) {
        parallelFor(
            0, guideCount,
            [&](std::size_t g) {
                // The body writes slot g and nothing else that is shared, so no locking is needed.
                // The grain of 64 is far below queryGrain because one item here is a whole tube of
                // 16 points, not a single lookup.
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

// Queries fill the square from -1.5 to 1.5 while the star's control points lie within radius 1, so
// the set holds points well outside the shape as well as points inside it.
struct ProfileQueries {
    std::vector<ProfilePoint> points;
    std::shared_ptr<const CustomTubeShape> shape; // 12 control points
    ProfileQueries() {
        TestRandom random(5);
        for (std::size_t i = 0; i < profileQueryCount; ++i)
            points.push_back({random.between(-1.5f, 1.5f), random.between(-1.5f, 1.5f)});
        std::vector<ProfilePoint> control;
        // One control point every 30 degrees, with radii 1.0 and 0.7 in turn, makes a star of six
        // tips. For example, k = 0 gives (1, 0) and k = 1 gives about (0.606, 0.35).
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

// Shared body of the two cross-section cases, which run over the same points so that their times
// can be compared. The depth and the outside distance are summed into one stored value, so the
// result depends on both calls and neither can be optimized away.
void profileQueries(benchmark::State& state, const TubeProfile& profile, bool round, float aspect) {
    const ProfileQueries& queries = ProfileQueries::get();
    ThreadScope threads(state.range(0));
    // Allocated and zero-filled before the loop, so that the first touch of its 10 million floats
    // is not timed.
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

// The profile is passed by reference into a shape that the static scene keeps alive, so it stays
// valid for the whole run.
void BM_ProfileQueriesCustom(benchmark::State& state) {
    profileQueries(state, ProfileQueries::get().shape->profile, false, 0.7f);
}

void BM_ProfileQueriesRound(benchmark::State& state) {
    profileQueries(state, builtinTubeProfile(0), true, 1.0f);
}

// ---- part lines against CGAL ----

constexpr std::size_t lineCount = 20;
// A line of 256 points has 255 segments, so 20 lines give the 5,100 segments that the CGAL tree is
// built from.
constexpr std::size_t linePoints = 256;
constexpr std::size_t nearestQueryCount = 1000000;

// The scalp has to be finished first: the part points, the resolved lines and the queries are all
// derived from it. Both nearest-line cases read this one scene, so they answer identical
// questions.
struct PartScene {
    std::shared_ptr<const ScalpMesh> scalp;
    std::unique_ptr<const PartLines> lines;
    std::vector<Vec3f> queries;
    PartScene() {
        // The grid is made twice: once to take its points and bend them into waves, and once more
        // below to supply the mesh that receives the bent points. 200 cells of 0.005 span a length
        // of 1.
        std::vector<Vec3f> points = testkit::quadGrid(200, 200, false, 0.005f).points();
        for (Vec3f& p : points)
            p.z = 0.1f * std::sin(6 * p.x) * std::cos(4 * p.y);
        scalp = std::make_shared<const ScalpMesh>(
            testkit::quadGrid(200, 200, false, 0.005f).withPoints(std::move(points)));
        PartSet parts;
        for (std::size_t k = 0; k < lineCount; ++k) {
            PartSet::Part& part = parts.parts.emplace_back();
            part.name = "p" + std::to_string(k);
            for (std::size_t i = 0; i < linePoints; ++i) {
                const float x = 0.05f + 0.9f * static_cast<float>(i) / (linePoints - 1);
                // Line centres are 0.05 apart, from 0.025 for k = 0 to 0.975 for k = 19, and the
                // sine moves a line by at most 0.01. Before they are put on the scalp, neighbours
                // thus stay at least 0.03 apart and y stays between 0.015 and 0.985, inside the
                // grid.
                const float y = (static_cast<float>(k) + 0.5f) / lineCount +
                                0.01f * std::sin(20 * x + static_cast<float>(k));
                // The probe starts at z = 1, above a surface whose height stays within 0.1 of
                // zero. The part keeps the location on the mesh, not the position in space.
                part.points.push_back(scalp->closestPoint({x, y, 1}, noLimit).location);
            }
        }
        lines = std::make_unique<const PartLines>(parts, *scalp);
        TestRandom random(9);
        for (std::size_t i = 0; i < nearestQueryCount; ++i) {
            // The point is first moved onto the surface and then shifted by up to 0.01 in z, so
            // queries lie close to the scalp but in general not exactly on it.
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

// Stores the full PartHit for each query, while the CGAL case below keeps just the closest point.
// The query array, grain and output pattern are otherwise the same.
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

// Widening float to double is exact, so CGAL sees the same coordinates as our own lines.
Kernel::Point_3 cgalPoint(const Vec3f& p) { return {p.x, p.y, p.z}; }

// The same 5,100 segments in one tree, ready for distance queries.
struct CgalLines {
    // The tree's primitives hold iterators into this vector. It must be complete before the tree
    // is built, must not grow afterwards, and must be declared before the tree so that it is
    // destroyed after it. Copying the struct would leave the new tree pointing into the old
    // vector, hence access by reference through get().
    CgalSegments segments;
    CgalTree tree;
    CgalLines() {
        // The test j + 1 < size, rather than j < size - 1, keeps an empty line from wrapping
        // around to a huge count. A line of n points adds n - 1 segments.
        for (const std::vector<Vec3f>& line : PartScene::get().lines->restPoints)
            for (std::size_t j = 0; j + 1 < line.size(); ++j)
                segments.emplace_back(cgalPoint(line[j]), cgalPoint(line[j + 1]));
        // Both steps are done here so that building the tree and its distance-query structure
        // stays out of the timed loop.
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
                // The call returns the point together with the primitive it lies on; the primitive
                // is dropped. Converting the query to double is part of the timed work.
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
    static const ScalpMesh scalp = testkit::quadGrid(315, 315, false, 1.0f / 315);
    return scalp;
}

// The side is rounded to a whole number: 10,000 strands give 100, while 200,000 give 447, whose
// square is 199,809. The item count is therefore taken from the strand set and not from the
// argument. The strands are combed before the thread count is set and outside the timing.
void BM_ResolveParts(benchmark::State& state) {
    const auto side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(state.range(0)))));
    const StrandSet strands = testkit::combedStrands(largeGrid(), side, testkit::partedAtHalf);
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
    // The groups and guides are filled in directly, so the ids, the next free ids and the index
    // have to be kept consistent by hand.
    GuideHierarchy h;
    GuideGroup& root = h.groups.emplace_back();
    root.id = 1;
    root.name = "primary";
    GuideGroup& children = h.groups.emplace_back();
    children.id = 2;
    children.name = "children";
    children.parent = 1;
    // Must lie above the two group ids used here, 1 and 2.
    h.nextGroupId = 3;
    TestRandom random(11);
    h.guides.resize(dataGuideCount);
    for (std::size_t i = 0; i < dataGuideCount; ++i) {
        HierarchyGuide& g = h.guides[i];
        // Ids start at 1, so the guide at index i has id i + 1. The parent ids below depend on
        // this.
        g.id = i + 1;
        g.attributes["clump"] = random.next();
        std::vector<float>& curl = g.pointAttributes["curl"];
        for (std::size_t k = 0; k < dataGuidePoints; ++k)
            curl.push_back(random.next());
        // Index 4 is the first child: its id is 5 and its parent id is 4, which belongs to the
        // guide at index 3. The guide before a child has remainder 3, so a parent is always a
        // primary. This makes 20,000 children among the 100,000 guides; they get offsets but no
        // root, points or frame of their own.
        if (i % 5 == 4) {
            g.group = 2;
            g.parent = i; // the primary just before
            for (std::size_t k = 0; k < dataGuidePoints; ++k)
                g.offsets.push_back({random.between(-1, 1), random.between(-1, 1), 0});
            continue;
        }
        g.group = 1;
        // Halving both coordinates keeps their sum at or below 1, inside the triangle, as long as
        // next() stays between 0 and 1.
        g.root = {static_cast<int32_t>(i % 5000), random.next() * 0.5f, random.next() * 0.5f};
        Vec3f p{random.between(-1, 1), random.between(-1, 1), random.between(-1, 1)};
        for (std::size_t k = 0; k < dataGuidePoints; ++k) {
            p += Vec3f{random.between(-0.02f, 0.02f), random.between(-0.02f, 0.02f), 0.05f};
            g.points.push_back(p);
            // One local point is added per point, so the two arrays keep the same length.
            g.rootLocal.push_back(p * 0.5f);
        }
        g.frameUpLocal = {0, 1, 0};
    }
    // Runs after the last guide is in place, because the guides were written straight into the
    // vector. The next id then becomes 100,001, one above the largest in use, and the refresh
    // comes last, without a scalp.
    h.rebuildIndex();
    h.nextGuideId = dataGuideCount + 1;
    h.refresh(nullptr);
    return h;
}

// Members are initialised in the order they are declared, and each one here is made from the one
// before: the hierarchy is written to text, and the text is parsed into the tree. Changing the
// order would read a member before it exists.
struct GuideData {
    GuideHierarchy hierarchy = dataHierarchy();
    std::string text = writeGuideHierarchy(hierarchy);
    nlohmann::json parsed = nlohmann::json::parse(text);
    static const GuideData& get() {
        static const GuideData data;
        return data;
    }
};

// The reading, writing, splitting and JSON cases all pass the size of the same text, so their byte
// rates can be compared directly. MB here means a million bytes.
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

// Calls the fast reader directly, so an empty result shows up in the counter instead of being
// hidden by another reader. The hierarchy is destroyed inside the loop, so freeing it is timed
// too.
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

// The pointer comes from a temporary hierarchy that lives until the end of the statement, so it is
// still valid while DoNotOptimize looks at it. Destroying that temporary belongs to the measured
// time.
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
    // Building the whole tree and freeing it again are both timed; size() merely gives the
    // optimizer a value it has to produce.
    const GuideData& data = GuideData::get();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(data.text).size());
    setBytes(state, data.text.size());
}

// Serialises the tree that GuideData parsed once, so no parsing is timed. The rate counts the
// bytes of the shared text, not the length of the dump.
void BM_JsonDumpGuideData(benchmark::State& state) {
    const GuideData& data = GuideData::get();
    for (auto _ : state)
        benchmark::DoNotOptimize(data.parsed.dump());
    setBytes(state, data.text.size());
}

// Works on a copy because the shared hierarchy is const. The hash is invalidated in each pass so
// that a pass cannot be answered from the one before.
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
// 50,000 children dealt out over 1,000 primaries give exactly 50 each.
constexpr std::size_t refreshChildren = 50000;

// 1,000 primaries rooted over a bumpy sphere of 50,000 triangles, 50 following children each;
// every other primary a ribbon, so rolls and root bends are derived too.
struct RefreshScene {
    ScalpMesh scalp = testkit::makeBumpySphere(125, 200);
    GuideHierarchy hierarchy;
    RefreshScene() {
        GuideHierarchy& h = hierarchy;
        h.groups = {{1, "primary", 0, false, {}}, {2, "children", 1, false, {}}};
        TestRandom random(13);
        for (std::size_t i = 0; i < refreshPrimaries; ++i) {
            HierarchyGuide& g = h.guides.emplace_back();
            g.id = i + 1;
            g.group = 1;
            // Scaling a random vector to length 1 puts the guide's first point on the unit sphere.
            // Later points move out by 0.02 and along x by 0.01 per step, so the last one, k = 15,
            // is on * 1.3 plus 0.15 in x.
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
            // Child ids carry on after the primaries, from 1,001 to 51,000. Parents are dealt out
            // in turn: c = 0 and c = 1000 both get parent 1, so the children of one primary lie
            // 1,000 entries apart in the array.
            g.id = refreshPrimaries + c + 1;
            g.group = 2;
            g.parent = c % refreshPrimaries + 1;
            // Two offsets per child against 16 points on its primary, so the counts differ on
            // purpose of the data and cannot be matched one to one.
            g.offsets = {{random.between(-1, 1), random.between(-1, 1), 0},
                         {random.between(-1, 1), random.between(-1, 1), 0}};
        }
        // The index has to cover the guides just added before the refresh uses the hierarchy.
        // Refreshing once here means the timed copy starts from a refreshed state.
        h.rebuildIndex();
        h.refresh(&scalp);
    }
    static const RefreshScene& get() {
        static const RefreshScene scene;
        return scene;
    }
};

// One copy is refreshed again and again, and nothing is edited between passes, so this measures a
// full repeat over 51,000 guides, not the first refresh after loading.
void BM_RefreshGuideHierarchy(benchmark::State& state) {
    const RefreshScene& scene = RefreshScene::get();
    ThreadScope threads(state.range(0));
    GuideHierarchy h = scene.hierarchy;
    for (auto _ : state)
        h.refresh(&scene.scalp);
    state.counters["triangles"] = static_cast<double>(scene.scalp.triangles().size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * h.guides.size()));
}

// ---- child generation, mirroring and transfer ----

constexpr std::size_t editPrimaries = 10000;
constexpr std::size_t editPoints = 16;
// Four children for each of 10,000 primaries bring the groom to 50,000 guides.
constexpr uint64_t childrenPerPrimary = 4;

// 10,000 primaries of 16 points rooted over a bumpy sphere of 50,000 triangles, on both sides
// of the plane x = 0, and (in `groom`) 4 generated children each.
struct EditScene {
    ScalpMesh scalp = testkit::makeBumpySphere(125, 200);
    GuideHierarchy primaries;
    GuideHierarchy groom;
    ChildGuideSettings settings;
    EditScene() {
        const uint32_t group = primaries.addGroup("primary", 0);
        TestRandom random(17);
        for (std::size_t i = 0; i < editPrimaries; ++i) {
            const Vec3f on =
                normalized({random.between(-1, 1), random.between(-1, 1), random.between(-1, 1)});
            std::vector<Vec3f> points;
            for (std::size_t k = 0; k < editPoints; ++k)
                points.push_back(on * (1.0f + 0.02f * static_cast<float>(k)) +
                                 Vec3f{0.005f * static_cast<float>(k), 0, 0});
            primaries.addGuide(group, std::move(points), {});
        }
        // The primaries are refreshed before they are copied, so the groom's children are
        // generated from refreshed guides. The second refresh below then takes in the new
        // children.
        primaries.refresh(&scalp);
        settings.count = childrenPerPrimary;
        groom = primaries;
        groom.generateChildren(group, "children", settings);
        groom.refresh(&scalp);
    }
    static const EditScene& get() {
        static const EditScene scene;
        return scene;
    }
};

// Times `edit` on a fresh copy of the groom each iteration; copying and freeing are not timed.
template <class Edit>
void timeOnCopies(benchmark::State& state, const GuideHierarchy& groom, const Edit& edit) {
    for (auto _ : state) {
        state.PauseTiming();
        GuideHierarchy h = groom;
        state.ResumeTiming();
        edit(h);
        benchmark::DoNotOptimize(h.guides.data());
        state.PauseTiming();
        // Empties the hierarchy while the clock is stopped. Without this, the destructor at the
        // end of the pass would free the whole groom after timing has resumed.
        h = GuideHierarchy();
        state.ResumeTiming();
    }
}

// Starts from the primaries alone, so each pass makes the first 40,000 children. The literal 1 has
// to be the id that addGroup returned in EditScene, where it is a local variable. The refresh that
// follows generation in the scene is not timed here.
void BM_GenerateChildren(benchmark::State& state) {
    const EditScene& scene = EditScene::get();
    ThreadScope threads(state.range(0));
    timeOnCopies(state, scene.primaries,
                 [&](GuideHierarchy& h) { h.generateChildren(1, "children", scene.settings); });
    state.SetItemsProcessed(
        static_cast<int64_t>(state.iterations() * editPrimaries * childrenPerPrimary));
}

// The item count is the number of guides in the scene's groom before the edit, whatever mirroring
// adds or removes.
void BM_MirrorAll(benchmark::State& state) {
    const EditScene& scene = EditScene::get();
    ThreadScope threads(state.range(0));
    timeOnCopies(state, scene.groom, [](GuideHierarchy& h) { h.mirrorAll(0, 0.0f, true); });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * scene.groom.guides.size()));
}

// Closest (scale 1) or bounds with scale 1.3, onto the same scalp.
void BM_TransferGuides(benchmark::State& state) {
    const EditScene& scene = EditScene::get();
    ThreadScope threads(state.range(0));
    // The second argument picks the scale: 1 gives 1.3 and 0 gives 1.0. The threads come first in
    // this case, unlike in BM_ResolveParts, where they are the second argument.
    const BoundsFit fit{{0, 0, 0}, {0, 0, 0}, state.range(1) != 0 ? 1.3f : 1.0f};
    timeOnCopies(state, scene.groom,
                 [&](GuideHierarchy& h) { h.transfer(scene.scalp, scene.scalp, fit); });
    state.counters["triangles"] = static_cast<double>(scene.scalp.triangles().size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * scene.groom.guides.size()));
}

// ---- flow field ----

constexpr std::size_t flowQueryCount = 1000000;

// 500 pins (along the lines of latitude) and 20 whorls on a bumpy sphere of 100,000 vertices,
// and a million query locations on it.
struct FlowScene {
    ScalpMesh scalp = testkit::makeBumpySphere(500, 200);
    FlowSet flow;
    std::vector<StrandRoot> locations;
    std::vector<Vec3f> positions, normals;
    FlowScene() {
        TestRandom random(19);
        // The product can round up to the triangle count itself, one past the last face, so it is
        // capped at count - 1. Drawing v from 0 to 1 - u keeps u + v at or below 1: with u = 0.7,
        // v is at most 0.3.
        const auto randomLocation = [&] {
            const auto face = static_cast<int32_t>(
                std::min<float>(random.between(0, 1) * static_cast<float>(scalp.triangles().size()),
                                static_cast<float>(scalp.triangles().size() - 1)));
            const float u = random.between(0, 1);
            const float v = random.between(0, 1 - u);
            return StrandRoot{face, u, v};
        };
        // A location that makeFlowPin refuses with invalid_argument is dropped and another is
        // drawn, so the loop ends with exactly 500 pins; a plain counted loop could end with
        // fewer. The direction is the cross product of the z axis and the position, which for (1,
        // 0, 0) is (0, 1, 0) and which shrinks to zero at the poles.
        while (flow.pins.size() < 500) {
            const StrandRoot at = randomLocation();
            const Vec3f p = scalp.positionAt(at);
            try {
                flow.pins.push_back(makeFlowPin(scalp, at, cross(Vec3f{0, 0, 1}, p)));
            } catch (const std::invalid_argument&) {
            }
        }
        // The sign changes with i, which gives ten sinks with 70 and ten with -70.
        for (int i = 0; i < 20; ++i)
            flow.sinks.push_back({randomLocation(), i % 2 == 0 ? 70.0f : -70.0f, 0.2f});
        // Positions and normals are worked out in advance, so the timed loops do not evaluate the
        // mesh for them. Entry i of the three arrays describes the same place.
        for (std::size_t i = 0; i < flowQueryCount; ++i) {
            locations.push_back(randomLocation());
            positions.push_back(scalp.positionAt(locations.back()));
            normals.push_back(scalp.normalAt(locations.back()));
        }
    }
    static const FlowScene& get() {
        static const FlowScene scene;
        return scene;
    }
    // Kept apart from get() so that the build case can use the scene without this field being
    // built first. The query cases share this one instance.
    static const FlowField& field() {
        static const FlowField built(get().flow, get().scalp);
        return built;
    }
};

// Builds and destroys a complete field in each pass, so both costs are in the time.
void BM_FlowFieldBuild(benchmark::State& state) {
    const FlowScene& scene = FlowScene::get();
    ThreadScope threads(state.range(0));
    for (auto _ : state) {
        const FlowField field(scene.flow, scene.scalp);
        benchmark::DoNotOptimize(field.vertexDirections().data());
    }
    state.counters["vertices"] = static_cast<double>(scene.scalp.points().size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * scene.scalp.points().size()));
}

// How many queries the vertex cache cannot answer: the blend of the corners, projected, is
// shorter than 0.5.
std::size_t sampleFallbacks(const FlowScene& scene, const FlowField& field) {
    // Repeats the blend by hand, so the 0.5 and the weights 1 - u - v, u and v must follow the
    // field's own if those change. For example, corner directions (1, 0, 0) and (-1, 0, 0)
    // weighted 0.5 each cancel to length 0 and are counted.
    const std::vector<Vec3f>& d = field.vertexDirections();
    std::size_t count = 0;
    for (std::size_t i = 0; i < scene.locations.size(); ++i) {
        const StrandRoot& l = scene.locations[i];
        const auto& t = scene.scalp.triangles()[static_cast<std::size_t>(l.face)];
        Vec3f v = d[static_cast<std::size_t>(t[0])] * (1.0f - l.u - l.v) +
                  d[static_cast<std::size_t>(t[1])] * l.u + d[static_cast<std::size_t>(t[2])] * l.v;
        // Removing the part of v along the normal by a dot product is right only for a normal of
        // length 1.
        const Vec3f m = normalized(scene.normals[i]);
        v = v - m * dot(m, v);
        count += length(v) < 0.5f ? 1 : 0;
    }
    return count;
}

void BM_FlowFieldDirectionAt(benchmark::State& state) {
    const FlowScene& scene = FlowScene::get();
    const FlowField& field = FlowScene::field();
    ThreadScope threads(state.range(0));
    std::vector<Vec3f> out(flowQueryCount);
    for (auto _ : state) {
        parallelFor(
            0, flowQueryCount,
            [&](std::size_t i) {
                out[i] = field.directionAt(scene.scalp, scene.locations[i], scene.normals[i]);
            },
            queryGrain);
        benchmark::DoNotOptimize(out.data());
    }
    // Counted serially after the timed loop, so it does not affect the measured time.
    state.counters["fallbacks"] = static_cast<double>(sampleFallbacks(scene, field));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * flowQueryCount));
}

// Takes positions in space rather than mesh locations, over the same million places as the case
// above, so the two times can be set side by side.
void BM_FlowPinDirection(benchmark::State& state) {
    const FlowScene& scene = FlowScene::get();
    const FlowField& field = FlowScene::field();
    ThreadScope threads(state.range(0));
    std::vector<Vec3f> out(flowQueryCount);
    for (auto _ : state) {
        parallelFor(
            0, flowQueryCount,
            [&](std::size_t i) {
                out[i] = field.pinDirection(scene.positions[i], scene.normals[i]);
            },
            queryGrain);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * flowQueryCount));
}

// The same six-nearest weighting as the field's, over nanoflann's tree.
void BM_NanoflannPinDirection(benchmark::State& state) {
    const FlowScene& scene = FlowScene::get();
    const FlowField& field = FlowScene::field();
    // The tree refers to this cloud instead of copying its points, so the cloud must be declared
    // first and outlive it. Both are ready before the timed loop.
    const bench::NanoflannPoints cloud{field.pinPositions()};
    const bench::NanoflannPointTree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    const std::vector<Vec3f>& directions = field.pinDirections();
    ThreadScope threads(state.range(0));
    std::vector<Vec3f> out(flowQueryCount);
    for (auto _ : state) {
        parallelFor(
            0, flowQueryCount,
            [&](std::size_t i) {
                // The result buffers are local to the query, so threads share nothing but the
                // read-only tree. The search returns how many points it found, and the loop below
                // reads that many entries and no more.
                uint32_t found[6];
                float distances[6];
                const Vec3f& p = scene.positions[i];
                const float q[3] = {p.x, p.y, p.z};
                const std::size_t n = tree.knnSearch(q, 6, found, distances);
                const Vec3f m = normalized(scene.normals[i]);
                // Results come sorted, so the first distance is the smallest. The floor avoids 0 /
                // 0 when the query sits on a pin: the distance 0 then gives w = 1 / 0.25 = 4
                // instead of NaN.
                const float nearest = std::max(1e-12f, distances[0]);
                Vec3f sum;
                for (std::size_t j = 0; j < n; ++j) {
                    const Vec3f& d = directions[found[j]];
                    // Flattens the pin's direction into the plane across the normal. A direction
                    // almost parallel to the normal leaves next to nothing there, and it is
                    // skipped because dividing by its length would magnify noise.
                    const Vec3f across = d - m * dot(m, d);
                    const float len = length(across);
                    if (len < 1e-6f)
                        continue;
                    // The weight depends on the ratio to the nearest distance, not on the scale of
                    // the scene. The nearest pin gets 1 / 1.25 = 0.8, squared 0.64; one with four
                    // times its distance value gets 1 / 4.25, squared about 0.055.
                    const float w = nearest / (0.25f * nearest + distances[j]);
                    sum += (across / len) * (w * w);
                }
                const float len = length(sum);
                // Directions that cancel out, or that were all skipped, give a default Vec3f
                // instead of a division by almost zero.
                out[i] = len > 1e-12f ? sum / len : Vec3f{};
            },
            queryGrain);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * flowQueryCount));
}

BENCHMARK(BM_GuideTubeBuild)->Apply(threadArgs);
BENCHMARK(BM_ProfileQueriesCustom)->Apply(threadArgs);
BENCHMARK(BM_ProfileQueriesRound)->Apply(threadArgs);
BENCHMARK(BM_PartLinesNearest)->Apply(threadArgs);
BENCHMARK(BM_CgalClosestSegment)->Apply(threadArgs);
// Two arguments are needed, so threadArgs does not fit. The product gives four runs, with strands
// as range(0) and threads as range(1), the order in which BM_ResolveParts reads them.
BENCHMARK(BM_ResolveParts)
    ->ArgsProduct({{10000, 200000}, {1, 0}})
    ->ArgNames({"strands", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteGuideHierarchy)->Apply(threadArgs);
BENCHMARK(BM_ReadGuideHierarchyFast)->Apply(threadArgs);
BENCHMARK(BM_ReadGuideHierarchySlow)->Apply(threadArgs);
// This case and the three after it make no ThreadScope, so they are registered without a thread
// argument.
BENCHMARK(BM_SplitGuidesArray)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParseGuideData)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonDumpGuideData)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashGuideHierarchy)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshGuideHierarchy)->Apply(threadArgs);
BENCHMARK(BM_GenerateChildren)->Apply(threadArgs);
BENCHMARK(BM_MirrorAll)->Apply(threadArgs);
// The order of the lists must match the case: range(0) is the thread count and range(1) chooses
// the bounds scale.
BENCHMARK(BM_TransferGuides)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->ArgNames({"threads", "bounds"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlowFieldBuild)->Apply(threadArgs);
BENCHMARK(BM_FlowFieldDirectionAt)->Apply(threadArgs);
BENCHMARK(BM_FlowPinDirection)->Apply(threadArgs);
BENCHMARK(BM_NanoflannPinDirection)->Apply(threadArgs);

} // namespace
} // namespace velloran
