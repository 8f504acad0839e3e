#include "guides/FlowField.h"

#include "guides/detail/nearestPinsInTree.h"
#include "guides/tests/hierarchyFixtures.h"
#include "guides/tests/sinkEdgePoints.h"
#include "mesh/ScalpMesh.h"
#include "mesh/noDistanceLimit.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace velloran {
namespace {

using testkit::flatScalp;

const Vec3f up{0, 0, 1};

void expectWithinDistance(const Vec3f& a, const Vec3f& b, float tolerance, const char* what = "") {
    EXPECT_NEAR(length(a - b), 0.0f, tolerance)
        << what << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
}

StrandRoot at(const ScalpMesh& scalp, float x, float y) {
    return scalp.closestPoint({x, y, 0}, kNoDistanceLimit).location;
}

// A pin along the world direction; one along the normal, or of none, stored as it is.
FlowPin pinAt(const ScalpMesh& scalp, float x, float y, Vec3f dir) {
    if (dir.x == 0.0f && dir.y == 0.0f)
        return {at(scalp, x, y), dir, -1, 0};
    return makeFlowPin(scalp, at(scalp, x, y), dir);
}

// `count` pins round the origin, `step` radians apart, each along its circle.
FlowSet ringOfPins(const ScalpMesh& scalp, int count, float step, float radius) {
    FlowSet flow;
    for (int i = 0; i < count; ++i) {
        const float a = step * static_cast<float>(i);
        flow.pins.push_back(pinAt(scalp, radius * std::cos(a), radius * std::sin(a),
                                  {-std::sin(a), std::cos(a), 0}));
    }
    return flow;
}

FlowSink sinkAt(const ScalpMesh& scalp, float x, float y, float angle, float radius) {
    return {at(scalp, x, y), angle, radius};
}

TEST(FlowField, EmptyAndUnusableEntriesGiveZero) {
    const ScalpMesh scalp = flatScalp(1.0f);
    FlowSet flow;
    flow.pins.push_back({{-1, 0, 0}, {1, 0, 0}, -1, 0});
    flow.pins.push_back(pinAt(scalp, 0, 0, {0, 0, 0}));
    flow.sinks.push_back(sinkAt(scalp, 0, 0, 0.0f, 0.0f));
    flow.sinks.push_back(sinkAt(scalp, 0, 0, 0.0f, -1.0f));
    flow.sinks.push_back(sinkAt(scalp, 0, 0, 0.0f, std::numeric_limits<float>::quiet_NaN()));
    flow.sinks.push_back({{-4, 0, 0}, 0.0f, 1.0f});
    for (const FlowSet& set : {FlowSet{}, flow}) {
        const FlowField field(set, scalp);
        EXPECT_TRUE(field.empty());
        EXPECT_TRUE(field.vertexDirections().empty());
        EXPECT_EQ(field.sample({0.2f, 0, 0}, up), Vec3f{});
        EXPECT_EQ(field.directionAt(scalp, at(scalp, 0.2f, 0), up), Vec3f{});
    }
}

// A sink's angle turns the direction away from it counter-clockwise about the normal.
TEST(FlowField, SinkDirections) {
    const ScalpMesh scalp = flatScalp(1.0f);
    const std::pair<float, Vec3f> cases[] = {
        {0.0f, {1, 0, 0}}, {180.0f, {-1, 0, 0}}, {90.0f, {0, 1, 0}}, {-90.0f, {0, -1, 0}}};
    for (const auto& [angle, expected] : cases) {
        FlowSet flow;
        flow.sinks.push_back(sinkAt(scalp, 0, 0, angle, 0.5f));
        const FlowField field(flow, scalp);
        expectWithinDistance(field.sample({0.1f, 0, 0}, up), expected, 1e-6f, "inside");
        expectWithinDistance(field.directionAt(scalp, at(scalp, 0.1f, 0), up), expected, 1e-5f,
                             "cached");
        EXPECT_EQ(field.sample({0.6f, 0, 0}, up), Vec3f{});
        EXPECT_EQ(field.sample({0, 0, 0}, up), Vec3f{}); // the centre itself
        float weight = -1.0f;
        field.sinkInfluence(0, {0.5f, 0, 0}, up, weight);
        EXPECT_EQ(weight, 0.0f);
    }
}

// Sink weight: full to 35% of the radius, smooth to nothing at the radius.
TEST(FlowField, SinkWeights) {
    const ScalpMesh scalp = flatScalp(1.0f);
    FlowSet flow;
    flow.sinks.push_back(sinkAt(scalp, 0, 0, 0.0f, 1.0f));
    const FlowField field(flow, scalp);
    const std::pair<float, float> weights[] = {
        {0.2f, 1.0f}, {0.35f, 1.0f}, {0.675f, 0.5f}, {0.99f, 0.000703f}};
    for (const auto& [d, expected] : weights) {
        float w = 0.0f;
        field.sinkInfluence(0, {d, 0, 0.3f}, up, w);
        EXPECT_NEAR(w, expected, 1e-5f) << d;
    }
}

// sample's blend written out over the public per-pin and per-sink queries: the sinks' weighted
// directions, topped up by the pins' to a weight of 1.
Vec3f blendOfQueries(const FlowField& field, const Vec3f& p, const Vec3f& n) {
    const Vec3f base = field.pinDirection(p, n);
    Vec3f sum;
    float total = 0.0f;
    for (std::size_t i = 0; i < field.sinkPositions().size(); ++i) {
        float w = 0.0f;
        const Vec3f d = field.sinkInfluence(i, p, n, w);
        const bool counts = !(w <= 0.0f);
        sum += counts ? d * w : Vec3f{};
        total += counts ? w : 0.0f;
    }
    const Vec3f v = total > 1.0f ? sum * (1.0f / total) : sum + base * (1.0f - total);
    return total > 0.0f && length(v) > 1e-12f ? v / length(v) : base;
}

// Points a few ulps either side of each sink's radius, of 35% of it and of its centre cut-off,
// across tilted normals: sample rules sinks out by squared lengths, and gives the same bits as
// the blend of the queries that take roots.
TEST(FlowField, SampleMatchesTheQueriesAtTheSinksEdges) {
    const ScalpMesh scalp = flatScalp(1.0f);
    for (const float radius : {0.05f, 1.0f / 3.0f, 0.7f, 1e-3f}) {
        FlowSet flow;
        flow.pins.push_back(pinAt(scalp, 0.5f, 0.5f, {0, 1, 0}));
        flow.sinks.push_back(sinkAt(scalp, 0, 0, 70.0f, radius));
        flow.sinks.push_back(sinkAt(scalp, 0.25f, 0, -30.0f, 0.5f * radius));
        // Enough sinks for a second step of four, one of them on the first.
        flow.sinks.push_back(sinkAt(scalp, -0.5f, 0.5f, 180.0f, radius));
        flow.sinks.push_back(sinkAt(scalp, 0.5f, -0.5f, 0.0f, radius));
        flow.sinks.push_back(sinkAt(scalp, 0, 0, -70.0f, 0.8f * radius));
        flow.sinks.push_back(sinkAt(scalp, 0.75f, 0.75f, 90.0f, radius));
        const FlowField field(flow, scalp);
        ASSERT_EQ(field.sinkPositions().size(), 6u);
        int inside = 0;
        for (const float edge : {radius, 0.35f * radius, radius * 1e-6f})
            for (const Vec3f& along : {Vec3f{1, 0, 0}, Vec3f{0.6f, 0.8f, 0}, Vec3f{0, -1, 0.25f}})
                for (const Vec3f& n : {up, Vec3f{0.1f, 0, 1}}) {
                    float x = edge;
                    for (int k = 0; k < 64; ++k)
                        x = std::nextafter(x, 0.0f);
                    for (int k = 0; k < 128; ++k, x = std::nextafter(x, 2.0f)) {
                        const Vec3f p = along * x;
                        const Vec3f got = field.sample(p, n);
                        EXPECT_EQ(got, blendOfQueries(field, p, n)) << radius << " " << x;
                        float w = 0.0f;
                        field.sinkInfluence(0, p, n, w);
                        inside += w > 0.0f;
                    }
                }
        // Both sides of the edges were reached.
        EXPECT_GT(inside, 0);
        EXPECT_LT(inside, 3 * 3 * 2 * 128);
    }
}

// On a waved scalp with sinks of several sizes, with and without enough pins for the pin grid,
// at points a few ulps either side of each sink's radius, further out, at vertices and across
// the surface's normals, tilted ones and none: sample, one point or many, gives the bits of the
// blend of the per-sink queries, which test every sink, at 1, 2 and 8 threads.
TEST(FlowField, SampleMatchesTheQueriesNearManySinks) {
    const ScalpMesh scalp = testkit::gridScalp(
        24, 1.0f, [](float x, float y) { return 0.05f * std::sin(6.0f * x) * std::cos(5.0f * y); });
    FlowSet sinks;
    const float radii[] = {0.05f, 0.2f, 0.4f, 0.02f, 0.13f};
    for (int k = 0; k < 10; ++k)
        sinks.sinks.push_back(sinkAt(scalp, -0.8f + 0.35f * static_cast<float>(k % 5),
                                     k < 5 ? -0.4f : 0.35f, 36.0f * static_cast<float>(k),
                                     radii[k % 5]));
    FlowSet both = ringOfPins(scalp, 24, 0.26f, 0.7f);
    both.sinks = sinks.sinks;
    for (const FlowSet& set : {sinks, both}) {
        std::vector<Vec3f> first;
        for (const std::size_t threads : {1u, 2u, 8u}) {
            setThreadCount(threads);
            const FlowField field(set, scalp);
            std::vector<Vec3f> at(scalp.points());
            const std::vector<Vec3f> edges = testkit::sinkEdgePoints(field, 6, 8, {1.02f, 1.3f});
            at.insert(at.end(), edges.begin(), edges.end());
            // Each point across the surface's normal, tilted by 12 and by 40 degrees, and none.
            std::vector<Vec3f> points, normals;
            for (const Vec3f& p : at) {
                const Vec3f n = scalp.closestPoint(p, kNoDistanceLimit).normal;
                const Vec3f t = normalized(anyPerpendicular(n));
                for (const Vec3f& normal : {n, n + t * 0.2126f, n + t * 0.8391f, Vec3f{}}) {
                    points.push_back(p);
                    normals.push_back(normal);
                }
            }
            std::vector<Vec3f> staged(points.size());
            field.sample(points.data(), normals.data(), points.size(), staged.data());
            for (std::size_t k = 0; k < points.size(); ++k) {
                const Vec3f expected = blendOfQueries(field, points[k], normals[k]);
                ASSERT_EQ(field.sample(points[k], normals[k]), expected) << "point " << k;
                ASSERT_EQ(std::memcmp(&staged[k], &expected, sizeof expected), 0) << "point " << k;
            }
            if (first.empty())
                first = staged;
            EXPECT_EQ(staged, first) << threads << " threads";
        }
        setThreadCount(0);
    }
}

TEST(FlowField, SinksAboveFullWeightSilenceThePins) {
    const ScalpMesh scalp = flatScalp(1.0f);
    FlowSet flow;
    flow.pins.push_back(pinAt(scalp, 0.2f, 0.01f, {0, 1, 0}));
    flow.sinks.push_back(sinkAt(scalp, 0, 0, 0.0f, 1.0f));
    flow.sinks.push_back(sinkAt(scalp, 0.4f, 0, 90.0f, 1.0f));
    const FlowField field(flow, scalp);
    const float h = std::sqrt(0.5f);
    expectWithinDistance(field.sample({0.2f, 0, 0}, up), {h, -h, 0}, 1e-6f);

    // Half a weight blends in half the pins.
    FlowSet half;
    half.pins.push_back(pinAt(scalp, 0.2f, 0.01f, {0, 1, 0}));
    half.sinks.push_back(sinkAt(scalp, 0, 0, 0.0f, 1.0f));
    expectWithinDistance(FlowField(half, scalp).sample({0.675f, 0, 0}, up), {h, h, 0}, 1e-4f);
}

TEST(FlowField, PinWeighting) {
    const ScalpMesh scalp = flatScalp(1.0f);
    FlowSet flow;
    flow.pins.push_back(pinAt(scalp, 0.5f, 0.5f, {1, 0, 0}));
    for (int i = 0; i < 6; ++i)
        flow.pins.push_back(
            pinAt(scalp, 0.5f + 0.01f * static_cast<float>(i + 1), 0.5f, {0, 1, 0}));
    const FlowField field(flow, scalp);
    const Vec3f p = field.pinPositions()[0];
    expectWithinDistance(field.pinDirection(p, up), {1, 0, 0}, 1e-6f, "at the pin");
    // Far away the nearest six still decide, with much the same weights: five along +y, the
    // nearest along +x.
    const Vec3f far = field.sample({-0.9f, -0.9f, 0}, up * 3.0f);
    EXPECT_GT(far.y, 0.95f);
    EXPECT_GT(far.x, 0.15f);
    EXPECT_EQ(far.z, 0.0f);

    // A pin along the query normal has no say.
    FlowSet upright;
    upright.pins.push_back(pinAt(scalp, 0, 0, {0, 0, 1}));
    upright.pins.push_back(pinAt(scalp, 0.5f, 0, {0, -1, 0}));
    expectWithinDistance(FlowField(upright, scalp).pinDirection({0.3f, 0, 0}, up), {0, -1, 0},
                         1e-6f);
    EXPECT_EQ(FlowField(upright, scalp).pinDirections().size(), 2u);
}

// pinDirection's four-lane weighing gives the bits of the nearest pins weighed one at a time.
TEST(FlowField, PinDirectionWeighsTheNearestPinsOneAtATime) {
    const ScalpMesh scalp = flatScalp(1.0f, 16);
    for (const int count : {1, 3, 5, 40}) {
        FlowSet flow;
        for (int i = 0; i < count; ++i) {
            const float a = 0.157f * static_cast<float>(i);
            flow.pins.push_back(pinAt(scalp, 0.8f * std::cos(a), 0.8f * std::sin(a),
                                      {-std::sin(a), std::cos(a), 0.3f}));
        }
        // A pin along the normals below, which has no say.
        flow.pins.push_back(pinAt(scalp, 0.1f, 0.1f, {0, 0, 1}));
        const FlowField field(flow, scalp);
        for (const Vec3f& n : {up, Vec3f{0.2f, -0.1f, 1.0f}})
            for (float x = -1.0f; x <= 1.0f; x += 0.125f)
                for (float y = -1.0f; y <= 1.0f; y += 0.125f) {
                    const Vec3f p{x, y, 0.01f * x};
                    std::size_t pins[detail::flowPinsConsidered];
                    float squares[detail::flowPinsConsidered];
                    const std::size_t found =
                        detail::nearestPinsInTree(field.pinIndex(), p, pins, squares);
                    const Vec3f m = normalized(n);
                    const float nearest = std::max(1e-12f, squares[0]);
                    Vec3f sum;
                    for (std::size_t j = 0; j < found; ++j) {
                        const Vec3f& d = field.pinDirections()[pins[j]];
                        const Vec3f across = d - m * dot(m, d);
                        const float w = nearest / (0.25f * nearest + squares[j]);
                        if (!(length(across) < 1e-6f))
                            sum += (across / length(across)) * (w * w);
                    }
                    const Vec3f expected = length(sum) > 1e-12f ? sum / length(sum) : Vec3f{};
                    EXPECT_EQ(field.pinDirection(p, n), expected)
                        << count << " at " << x << ", " << y;
                }
    }
}

// Sampling many points at once gives each point's single sample to the bit, over more points
// than one stage: on and between pins, far from them, at sinks, off the numbers and with a
// zero normal, for fields of pins only, sinks only, both, three pins and nothing.
TEST(FlowField, SamplesOverPointsMatchSamplingEachPoint) {
    const ScalpMesh scalp = flatScalp(1.0f, 16);
    const FlowSet pins = ringOfPins(scalp, 24, 0.26f, 0.7f);
    FlowSet sinks;
    sinks.sinks.push_back(sinkAt(scalp, 0, 0, 70.0f, 0.4f));
    sinks.sinks.push_back(sinkAt(scalp, 0.5f, 0.5f, 180.0f, 0.3f));
    FlowSet both = pins;
    both.sinks = sinks.sinks;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Fewer pins than a direction weighs.
    const FlowSet three = ringOfPins(scalp, 3, 2.1f, 0.5f);
    for (const FlowSet& set : {pins, sinks, both, three, FlowSet{}}) {
        const FlowField field(set, scalp);
        std::vector<Vec3f> points, normals;
        const auto add = [&](const Vec3f& p) {
            const std::size_t k = points.size();
            points.push_back(p);
            normals.push_back(k % 17 == 0  ? Vec3f{}
                              : k % 3 == 0 ? Vec3f{0.2f, -0.1f, 1.0f}
                                           : up * 3.0f);
        };
        const std::vector<Vec3f>& at = field.pinPositions();
        for (std::size_t i = 0; i < at.size(); ++i) {
            add(at[i]);
            add((at[i] + at[(i + 1) % at.size()]) * 0.5f);
        }
        for (float x = -1.0f; x <= 1.0f; x += 0.2f)
            for (float y = -1.0f; y <= 1.0f; y += 0.25f)
                add({x, y, 0.01f * y});
        for (const Vec3f& p : field.sinkPositions())
            add(p);
        for (const Vec3f& p : {Vec3f{40, -30, 5}, Vec3f{nan, 0, 0}, Vec3f{0, 0, nan},
                               Vec3f{std::numeric_limits<float>::infinity(), 0, 0}})
            add(p);
        ASSERT_GT(points.size(), 64u);
        std::vector<Vec3f> out(points.size());
        field.sample(points.data(), normals.data(), points.size(), out.data());
        for (std::size_t k = 0; k < points.size(); ++k) {
            const Vec3f one = field.sample(points[k], normals[k]);
            EXPECT_EQ(std::memcmp(&out[k], &one, sizeof one), 0)
                << "point " << k << ": (" << out[k].x << ", " << out[k].y << ", " << out[k].z
                << ") != (" << one.x << ", " << one.y << ", " << one.z << ")";
        }
    }
}

TEST(FlowField, FallsBackToSampling) {
    const ScalpMesh scalp = flatScalp(1.0f);
    FlowSet flow;
    flow.pins.push_back(pinAt(scalp, -0.5f, 0, {1, 0, 0}));
    flow.pins.push_back(pinAt(scalp, 0.5f, 0, {0, 1, 0}));
    flow.sinks.push_back(sinkAt(scalp, 0.8f, 0.8f, 70.0f, 0.3f));
    const FlowField field(flow, scalp);
    ASSERT_EQ(field.vertexDirections().size(), scalp.points().size());

    const ScalpMesh finer = flatScalp(1.0f, 10);
    const StrandRoot l = at(finer, 0.1f, 0.3f);
    EXPECT_EQ(field.directionAt(finer, l, up), field.sample(finer.positionAt(l), up));
    EXPECT_EQ(field.directionAt(scalp, {-1, 0.2f, 0.2f}, up), field.sample({0, 0, 0}, up));
    EXPECT_EQ(field.directionAt(scalp, {static_cast<int32_t>(scalp.triangles().size()), 0, 0}, up),
              field.sample({0, 0, 0}, up));
    // At a vertex the cache holds the sampled direction.
    const StrandRoot corner{0, 0, 0};
    EXPECT_EQ(field.directionAt(scalp, corner, up), field.sample(scalp.positionAt(corner), up));
}

TEST(FlowField, KeyFollowsTheFlowAndTheSurface) {
    const ScalpMesh scalp = flatScalp(1.0f);
    FlowSet flow;
    flow.pins.push_back(pinAt(scalp, 0, 0, {1, 0, 0}));
    const uint64_t key = FlowField(flow, scalp).key();
    EXPECT_EQ(FlowField(flow, scalp).key(), key);
    EXPECT_NE(FlowField(flow, flatScalp(2.0f)).key(), key);
    flow.pins[0].seq = 1;
    EXPECT_NE(FlowField(flow, scalp).key(), key);
}

// Eight threads query one field; every answer equals the one computed alone.
TEST(ConcurrentFlowField, EightThreadsQueryOneField) {
    const ScalpMesh scalp = flatScalp(1.0f, 16);
    FlowSet flow = ringOfPins(scalp, 40, 0.157f, 0.8f);
    flow.sinks.push_back(sinkAt(scalp, 0, 0, 70.0f, 0.4f));
    const FlowField field(flow, scalp);
    std::vector<StrandRoot> locations;
    for (int i = 0; i < 2000; ++i)
        locations.push_back({static_cast<int32_t>(i % scalp.triangles().size()),
                             0.1f + 0.0003f * static_cast<float>(i % 1000), 0.2f});
    std::vector<Vec3f> expected;
    for (const StrandRoot& l : locations)
        expected.push_back(field.directionAt(scalp, l, up));
    std::vector<std::vector<Vec3f>> results(8);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] {
            for (const StrandRoot& l : locations)
                results[t].push_back(field.directionAt(scalp, l, up));
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::vector<Vec3f>& r : results)
        EXPECT_EQ(r, expected);

    // The vertex cache filled on one thread and on eight is the same.
    setThreadCount(1);
    const FlowField serial(flow, scalp);
    setThreadCount(8);
    const FlowField parallel(flow, scalp);
    setThreadCount(0);
    EXPECT_EQ(serial.vertexDirections(), parallel.vertexDirections());
}

} // namespace
} // namespace velloran
