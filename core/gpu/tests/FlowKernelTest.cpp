/*
 * Runs a one-node Flow chain on the CPU and on the GPU and holds the two walks together within a
 * tolerance relative to strand length. Helpers build strands and a FlowField on a test scalp;
 * FlowKernel::run sets the node's parameters, evaluates the chain and then runs it on the engine,
 * and each test compares that result with chain.cpu[0]. Several tests also check directions
 * derived independently of both walks, so an error common to the two would still show there.
 */
#include "GLTestSupport.h"
#include "scalpChain.h"

#include "gpu/LookEngine.h"
#include "guides/FlowField.h"
#include "guides/FlowSet.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran::gpu {
namespace {

using test::ScalpChain;

constexpr float kWalkTolerance = 1e-4f; // walks branch: relative to the strand's length

StrandRoot rootAt(const ScalpMesh& scalp, const Vec3f& p) {
    return scalp.closestPoint(p, std::numeric_limits<float>::infinity()).location;
}

// A strand from `root` of n points of `step`, rising along `up` and leaning along `lean` by
// an amount that changes from segment to segment.
std::vector<Vec3f> risingPoints(const Vec3f& root, const Vec3f& up, const Vec3f& lean, uint64_t n,
                                float step) {
    std::vector<Vec3f> points{root};
    for (uint64_t j = 1; j < n; ++j) {
        // The bend swings between -0.1 and 0.9: j = 1 gives 0.4 + 0.5 sin 1.3 = 0.88, j = 3 about
        // 0.06. Even the first segment therefore leans. Normalising the sum before scaling keeps
        // each segment one step long.
        const float bend = 0.4f + 0.5f * std::sin(1.3f * static_cast<float>(j));
        points.push_back(points.back() + normalized(up + lean * bend) * step);
    }
    return points;
}

// Strands on the scalp at the given places (closest scalp points), each rising along the
// surface normal and leaning its own way; strand 1 has a single point and strand 3 has its root
// off the scalp, its first segment straight up.
std::shared_ptr<const StrandSet> strandsOn(const ScalpMesh& scalp, const std::vector<Vec3f>& near,
                                           uint64_t points, float step) {
    auto strands = std::make_shared<StrandSet>();
    for (std::size_t i = 0; i < near.size(); ++i) {
        const SurfacePoint at = scalp.closestPoint(near[i], std::numeric_limits<float>::infinity());
        const auto fi = static_cast<float>(i);
        const Vec3f lean = normalized(Vec3f{std::cos(2.1f * fi), 0.3f, std::sin(2.1f * fi)});
        // Point counts vary with i % 3: asking for 7 gives 7, 8 and 9 in turn, before strand 1 is
        // cut below. A strand's first point therefore has to be found through the offsets.
        std::vector<Vec3f> p = risingPoints(at.position, at.normal, lean, points + i % 3, step);
        StrandRoot root = at.location;
        if (i == 1)
            p.resize(1);
        if (i == 3) {
            root = StrandRoot{-1, 0.0f, 0.0f};
            p = risingPoints(at.position + Vec3f{0.0f, 0.05f, 0.0f}, {0.0f, 1.0f, 0.0f}, lean,
                             points, step);
        }
        strands->addStrand(100 + 3 * i, p, {}, root);
    }
    return strands;
}

std::vector<Vec3f> planePlaces() {
    return {{-0.4f, 0.0f, -0.3f}, {0.1f, 0.0f, 0.2f},   {0.3f, 0.0f, -0.45f}, {-0.2f, 0.0f, 0.4f},
            {0.45f, 0.0f, 0.35f}, {-0.5f, 0.0f, 0.05f}, {0.05f, 0.0f, -0.1f}, {0.2f, 0.0f, 0.5f}};
}

// Over the top of the sphere's band, away from its sides.
std::vector<Vec3f> spherePlaces() {
    std::vector<Vec3f> places;
    for (int i = 0; i < 10; ++i) {
        const float a = 0.63f * static_cast<float>(i);
        places.push_back(normalized(Vec3f{0.1f * std::cos(a), 1.0f, 0.6f * std::sin(a)}));
    }
    return places;
}

// Lift is in degrees above the surface. Bend is the share of the lift lost by the last segment:
// lift 40 with bend 0.6 ends at 16. Roll goes to rollRandom, and tests that predict headings set
// it to 0.
struct Settings {
    double lift = 12.0;
    double bend = 0.6;
    double roll = 6.0;
};

class FlowKernel : public test::GLEngineTest {
protected:
    // The Flow over the strands, laid over `scalp` (none: in the air) along `flow`, on the CPU
    // and on the GPU.
    std::vector<Vec3f> run(ScalpChain& c, std::shared_ptr<const StrandSet> strands,
                           std::shared_ptr<const ScalpMesh> scalp,
                           std::shared_ptr<const FlowField> flow, const Settings& s) {
        // Parameters go in before evaluate, whose CPU result the tests read from cpu[0]. The seed
        // is fixed so that random rolls repeat from run to run.
        c.set(0, "lift", s.lift);
        c.set(0, "bend", s.bend);
        c.set(0, "rollRandom", s.roll);
        c.set(0, "seed", int64_t{7});
        c.evaluate(std::move(strands), std::move(scalp), std::move(flow));
        std::string reason;
        // EXPECT and not ASSERT, because a function that returns a value cannot use the fatal
        // form. A chain that is not planned is reported with its reason and still run.
        EXPECT_TRUE(c.planned(reason)) << reason;
        return c.run(*engine);
    }
};

ScalpChain flowChain() { return ScalpChain({{"flow", "Flow"}}); }

// The lists at and directions run in parallel, so directions needs at least as many entries as at.
// Each place is moved to its closest scalp point before it becomes a pin, and the field is built
// on the scalp that the pins are rooted on.
std::shared_ptr<const FlowField> flowOn(const ScalpMesh& scalp, const std::vector<Vec3f>& at,
                                        const std::vector<Vec3f>& directions,
                                        const std::vector<FlowSink>& sinks = {}) {
    FlowSet set;
    for (std::size_t k = 0; k < at.size(); ++k)
        set.pins.push_back(makeFlowPin(scalp, rootAt(scalp, at[k]), directions[k]));
    set.sinks = sinks;
    return std::make_shared<const FlowField>(set, scalp);
}

FlowSink sinkAt(const ScalpMesh& scalp, const Vec3f& p, float radius, float angle) {
    FlowSink sink;
    sink.location = rootAt(scalp, p);
    sink.radius = radius;
    sink.angle = angle;
    return sink;
}

void expectRootsAndSingleKept(const StrandSet& in, const std::vector<Vec3f>& gpu,
                              const std::string& what) {
    for (uint64_t s = 0; s < in.strandCount(); ++s) {
        // An empty strand has no root: its offset is already the next strand's first point, or one
        // past the last point.
        if (in.strandPointCount(s) == 0)
            continue;
        const uint64_t first = in.offsets.get()[s];
        // Compared exactly, not within the walk tolerance: the walk starts from the root and must
        // not move it.
        EXPECT_EQ(gpu[first], in.points.get()[first]) << what << ": root of strand " << s;
    }
}

TEST_F(FlowKernel, LaysStrandsAsTheFlowNodeDoes) {
    const auto& plane = test::flatScalp();
    const auto& sphere = test::sphereStrip();
    const auto planeArrows = flowOn(*plane, {{-0.6f, 0, -0.6f}, {0.5f, 0, 0.1f}, {0.0f, 0, 0.6f}},
                                    {{1, 0, 0.2f}, {0.3f, 0, 1}, {-1, 0, 0.5f}});
    const auto planeSink =
        flowOn(*plane, {{-0.6f, 0, -0.6f}, {0.5f, 0, 0.1f}}, {{1, 0, 0.2f}, {0.3f, 0, 1}},
               {sinkAt(*plane, {0.1f, 0, 0.0f}, 0.6f, 70.0f)});
    const auto sphereFlow =
        flowOn(*sphere, {{0.1f, 1, 0.1f}, {-0.1f, 0.8f, 0.3f}, {0.05f, 0.7f, -0.6f}},
               {{0.2f, 0, 1}, {0.1f, 0, -1}, {-0.1f, 0, 0.5f}},
               {sinkAt(*sphere, {0.0f, 1.0f, 0.3f}, 0.5f, -60.0f),
                sinkAt(*sphere, {0.05f, 0.7f, -0.4f}, 0.4f, 180.0f)});
    struct Case {
        const char* what;
        std::shared_ptr<const ScalpMesh> scalp;
        std::shared_ptr<const FlowField> flow;
        Settings settings;
    };
    const Case cases[] = {
        {"a plane without flow", plane, nullptr, {20.0, 0.6, 6.0}},
        {"a plane with arrows", plane, planeArrows, {12.0, 0.6, 6.0}},
        {"a plane with arrows and a sink", plane, planeSink, {35.0, 0.3, 0.0}},
        {"a sphere with arrows and sinks", sphere, sphereFlow, {15.0, 0.8, 15.0}},
        {"arrows without a scalp", nullptr, planeArrows, {25.0, 0.5, 10.0}},
    };
    for (const Case& c : cases) {
        // A case without a scalp still borrows the plane to place its strands; the chain itself is
        // given the null scalp.
        const auto strands =
            strandsOn(c.scalp ? *c.scalp : *plane,
                      c.scalp == sphere ? spherePlaces() : planePlaces(), 7, 0.04f);
        ScalpChain chain = flowChain();
        const std::vector<Vec3f> gpu = run(chain, strands, c.scalp, c.flow, c.settings);
        test::expectWithinLength(*chain.cpu[0], gpu, kWalkTolerance, c.what);
        expectRootsAndSingleKept(*strands, gpu, c.what);
        const uint64_t single = strands->offsets.get()[1];
        EXPECT_EQ(gpu[single], strands->points.get()[single]) << c.what << ": a one-point strand";
    }
}

// The part of v across the plane's normal, normalised.
Vec3f across(const Vec3f& v) { return normalized(Vec3f{v.x, 0.0f, v.z}); }

void expectDirectionNear(const Vec3f& got, const Vec3f& wanted, float tolerance,
                         const std::string& what) {
    EXPECT_NEAR(got.x, wanted.x, tolerance) << what;
    EXPECT_NEAR(got.y, wanted.y, tolerance) << what;
    EXPECT_NEAR(got.z, wanted.z, tolerance) << what;
}

TEST_F(FlowKernel, WithoutFlowAStrandKeepsItsHeadingAndRisesByTheLift) {
    const auto& plane = test::flatScalp();
    auto strands = std::make_shared<StrandSet>();
    const Vec3f slant = normalized(Vec3f{0.5f, 1.0f, 0.25f});
    std::vector<Vec3f> points;
    for (int j = 0; j < 8; ++j)
        points.push_back(Vec3f{-0.2f, 0.0f, 0.1f} + slant * (0.03f * static_cast<float>(j)));
    strands->addStrand(1, points, {}, rootAt(*plane, points[0]));
    struct Case {
        const char* what;
        double lift;
        double bend;
    };
    for (const Case c : {Case{"lift 30, bend 0", 30.0, 0.0}, Case{"lift 90, bend 0", 90.0, 0.0},
                         Case{"lift 40, bend 1", 40.0, 1.0}}) {
        ScalpChain chain = flowChain();
        const std::vector<Vec3f> gpu = run(chain, strands, plane, nullptr, {c.lift, c.bend, 0.0});
        test::expectWithinLength(*chain.cpu[0], gpu, kWalkTolerance, c.what);
        for (std::size_t i = 1; i < gpu.size(); ++i) {
            const Vec3f segment = gpu[i] - gpu[i - 1];
            const std::string at = std::string(c.what) + ", segment " + std::to_string(i);
            EXPECT_NEAR(length(segment), 0.03f, 1e-6f) << at;
            // At lift 90 a segment has next to nothing across the normal, so across() would
            // normalise a vector close to zero. This case is checked against the normal itself and
            // skips the heading test.
            if (c.lift == 90.0) {
                // Straight up the root normal.
                expectDirectionNear(segment / length(segment), {0.0f, 1.0f, 0.0f}, 1e-5f, at);
                continue;
            }
            expectDirectionNear(across(segment), across(slant), 1e-5f, at + ": its own heading");
            // t runs from 0 on the first segment to the bend on the last. Eight points make seven
            // segments, so the divisor is 6: with lift 40 and bend 1, segment 1 rises at 40
            // degrees, segment 4 at 20 (t = 3/6) and segment 7 at 0.
            const double t = c.bend * double(i - 1) / double(gpu.size() - 2);
            const double lift = c.lift * (1.0 - t) * 3.14159265358979 / 180.0;
            EXPECT_NEAR(segment.y / length(segment), std::sin(lift), 1e-5) << at << ": lifted";
        }
        // With t = 1 the last segment has no lift left, so its two ends must share their height
        // exactly, without a tolerance.
        if (c.bend == 1.0) {
            EXPECT_EQ(gpu[gpu.size() - 1].y, gpu[gpu.size() - 2].y) << "the tip lies down";
        }
    }
}

TEST_F(FlowKernel, ARootOffTheScalpWalksFreelyAlongItsFirstSegment) {
    const auto& plane = test::flatScalp();
    auto strands = std::make_shared<StrandSet>();
    const Vec3f first = normalized(Vec3f{0.3f, 1.0f, -0.2f});
    strands->addStrand(5, risingPoints({0.1f, 0.2f, 0.1f}, first, {1.0f, 0.0f, 0.0f}, 6, 0.05f), {},
                       StrandRoot{-1, 0.0f, 0.0f});
    // Taken from the strand itself and not from first, since risingPoints leans the first segment
    // too: at j = 1 the bend is already 0.88 towards +x.
    const Vec3f along = normalized(strands->points.get()[1] - strands->points.get()[0]);
    ScalpChain chain = flowChain();
    // The plane is handed over all the same; the root's face of -1 is what makes the walk free.
    // The strand's first segment then takes the place of the normal, so lift 90 without bend
    // points along it.
    const std::vector<Vec3f> gpu = run(chain, strands, plane, nullptr, {90.0, 0.0, 0.0});
    test::expectWithinLength(*chain.cpu[0], gpu, kWalkTolerance, "in the air");
    for (std::size_t i = 1; i < gpu.size(); ++i)
        expectDirectionNear(normalized(gpu[i] - gpu[i - 1]), along, 1e-5f,
                            "segment " + std::to_string(i) + " stands along the first");
}

// Strands in the air (no scalp) going straight up from the given points: their heading is the
// flow's at their roots.
std::shared_ptr<const StrandSet> airStrands(const std::vector<Vec3f>& roots) {
    auto strands = std::make_shared<StrandSet>();
    for (std::size_t i = 0; i < roots.size(); ++i) {
        // A vertical strand has no heading of its own, so whatever shows across the vertical comes
        // from the flow.
        std::vector<Vec3f> points;
        for (int j = 0; j < 5; ++j)
            points.push_back(roots[i] + Vec3f{0.0f, 0.01f * static_cast<float>(j), 0.0f});
        strands->addStrand(40 + i, points, {}, StrandRoot{-1, 0.0f, 0.0f});
    }
    return strands;
}

TEST_F(FlowKernel, OnlyTheSixNearestArrowsCount) {
    const auto& plane = test::flatScalp();
    // The first six places lie within 0.26 of both strand roots, the seventh about 1.8 away. The
    // seventh also points towards -x, against the others, so even a small weight for it would turn
    // the strands.
    const std::vector<Vec3f> at = {{-0.5f, 0, -0.5f}, {-0.3f, 0, -0.5f}, {-0.5f, 0, -0.3f},
                                   {-0.3f, 0, -0.3f}, {-0.4f, 0, -0.6f}, {-0.6f, 0, -0.4f},
                                   {0.9f, 0, 0.9f}};
    const std::vector<Vec3f> directions = {{1, 0, 0.1f},  {1, 0, 0.3f}, {0.8f, 0, -0.2f},
                                           {1, 0, 0.5f},  {0.9f, 0, 0}, {1, 0, -0.4f},
                                           {-1, 0, -0.2f}};
    const auto strands = airStrands({{-0.4f, 0.0f, -0.4f}, {-0.45f, 0.0f, -0.35f}});
    const Settings s{30.0, 0.2, 0.0};
    ScalpChain seven = flowChain();
    const std::vector<Vec3f> gpu = run(seven, strands, nullptr, flowOn(*plane, at, directions), s);
    test::expectWithinLength(*seven.cpu[0], gpu, kWalkTolerance, "seven arrows");
    ScalpChain six = flowChain();
    // Drops the last pin and its direction but keeps strands, settings and seed, so the exact
    // match below fails if the seventh arrow has any effect on the points.
    const std::vector<Vec3f> nearest = run(
        six, strands, nullptr,
        flowOn(*plane, {at.begin(), at.end() - 1}, {directions.begin(), directions.end() - 1}), s);
    EXPECT_EQ(gpu, nearest) << "the seventh, farthest arrow does not count";
}

TEST_F(FlowKernel, ASinkPullsFullyWellInsideItsRadiusAndNotAtItsRadius) {
    const auto& plane = test::flatScalp();
    const Vec3f centre{0.0f, 0.0f, 0.0f};
    const float radius = 0.5f;
    // Arrows along +x all around; a parting sink (angle 0) at the centre.
    const std::vector<Vec3f> at = {
        {-0.9f, 0, -0.9f}, {0.9f, 0, -0.9f}, {0.9f, 0, 0.9f}, {-0.9f, 0, 0.9f}};
    // Four equal arrows blend to +x wherever a root lies, so a heading other than +x has to come
    // from the sink.
    const auto flow = flowOn(*plane, at, std::vector<Vec3f>(4, {1, 0, 0}),
                             {sinkAt(*plane, centre, radius, 0.0f)});
    // 0.2 r and 0.3 r (fully inside 0.35 r), 0.6 r (partly), r and 1.4 r (outside).
    const std::vector<Vec3f> roots = {{0.0f, 0.0f, 0.1f},
                                      {-0.15f, 0.0f, 0.0f},
                                      {0.3f, 0.0f, 0.0f},
                                      {0.0f, 0.0f, -0.5f},
                                      {0.0f, 0.0f, 0.7f}};
    const auto strands = airStrands(roots);
    ScalpChain chain = flowChain();
    const std::vector<Vec3f> gpu = run(chain, strands, nullptr, flow, {30.0, 0.0, 0.0});
    test::expectWithinLength(*chain.cpu[0], gpu, kWalkTolerance, "a parting sink");
    const auto heading = [&](std::size_t s) {
        const uint64_t first = strands->offsets.get()[s];
        return across(gpu[first + 1] - gpu[first]);
    };
    expectDirectionNear(heading(0), {0, 0, 1}, 1e-5f, "0.2 r: straight away from the centre");
    expectDirectionNear(heading(1), {-1, 0, 0}, 1e-5f, "0.3 r: straight away from the centre");
    // This root lies on the +x side, where both away from the centre and along the arrows mean +x.
    // Any share of the pull gives the same heading, so the expected value needs no falloff
    // formula.
    const Vec3f partly = heading(2);
    EXPECT_NEAR(partly.x, 1.0f, 1e-5f) << "0.6 r: away and along the arrows agree";
    // This root lies at z = -0.5, where a pull would point to -z. A heading of +x therefore shows
    // that the sink's influence has ended at its radius.
    expectDirectionNear(heading(3), {1, 0, 0}, 1e-5f, "at r: the arrows alone");
    expectDirectionNear(heading(4), {1, 0, 0}, 1e-5f, "beyond r: the arrows alone");
}

} // namespace
} // namespace velloran::gpu
