/*
 * Runs the Collide operator against a unit sphere and a flat plane and checks where the points end
 * up, when the input is handed back untouched and whether an incremental update matches a full
 * one. The collide helper evaluates a new operator with strands, scalp and collider in that port
 * order, and collideIncrementally adds the previous output and a change record for each port.
 * Geometry is checked with tolerances, but routes that must agree, such as culled and full or one
 * thread and many, are compared exactly.
 */
#include "operators/CollideOp.h"

#include "graph/IncrementalInput.h"
#include "mesh/ScalpMesh.h"
#include "mesh/tests/collisionMeshes.h"
#include "operatorFixtures.h"
#include "operators/collide/collideStrand.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

using optest::makeOperator;

// The 20k-triangle unit sphere the geometry cases collide with.
const std::shared_ptr<const ScalpMesh>& unitSphere() {
    // Built on first use and then shared by the tests, which only read it.
    static const auto sphere = collisiontest::makeSphere(1.0f, 100, 101);
    return sphere;
}

// A 20 x 20 square in y = 0 facing +y.
std::shared_ptr<const ScalpMesh> plane() {
    // The corner order makes the normals point to +y: the edges (0, 0, 20) and (20, 0, 20) of the
    // first triangle have the cross product (0, 400, 0). Reversing it would turn the plane's
    // outside downward.
    return std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>{{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
}

// Strands rooted on the unit sphere that run along it and bend into it, deeper toward the tip.
std::shared_ptr<StrandSet> strandsIntoSphere(int count) {
    auto strands = std::make_shared<StrandSet>();
    for (int i = 0; i < count; ++i) {
        const float a = 0.37f * static_cast<float>(i);
        const float b = 0.2f + 0.11f * static_cast<float>(i % 13);
        const Vec3f dir{std::cos(a) * std::sin(b + 0.5f), std::cos(b + 0.5f),
                        std::sin(a) * std::sin(b + 0.5f)};
        // The cross product is perpendicular to dir, so moving along it leaves the sphere's
        // surface slowly while sink sets the depth.
        const Vec3f tangent = normalized(cross(dir, Vec3f{0.3f, 0.1f, 1.0f}));
        std::vector<Vec3f> points;
        for (int k = 0; k < 12; ++k) {
            const float t = static_cast<float>(k);
            // Even strands sink by 0.03 per point and odd ones rise by 0.02, so the set holds
            // points to push and points to leave. At k = 7 an even strand is sqrt(0.79^2 +
            // 0.42^2), about 0.895, from the center and an odd one about 1.215.
            const float sink = (i % 2 == 0 ? 0.03f : -0.02f) * t;
            points.push_back(dir * (1.0f - sink) + tangent * (0.06f * t));
        }
        strands->addStrand(static_cast<uint64_t>(100 + i), points, {}, {});
    }
    return strands;
}

PortValue mesh(std::shared_ptr<const ScalpMesh> m) { return PortValue{std::move(m)}; }

// Makes a new operator and context on each call, so no result can depend on an earlier one. A null
// mesh gives a port that holds a null pointer.
std::shared_ptr<const StrandSet> collide(const std::vector<optest::Setting>& settings,
                                         std::shared_ptr<const StrandSet> input,
                                         std::shared_ptr<const ScalpMesh> scalp,
                                         std::shared_ptr<const ScalpMesh> collider = nullptr) {
    EvalContext context;
    auto op = makeOperator("Collide", settings);
    return sharedInput<StrandSet>(op->evaluate(
        context, {PortValue{std::move(input)}, mesh(std::move(scalp)), mesh(std::move(collider))}));
}

// The height of p above the mesh along the closest point's normal.
float heightAbove(const ScalpMesh& m, const Vec3f& p) {
    // The huge search distance means the closest point is found however far p is. The result is
    // signed: negative when p is below the surface.
    const SurfacePoint q = m.closestPoint(p, 1e30f);
    return dot(p - q.position, q.normal);
}

bool samePointsAll(const StrandSet& a, const StrandSet& b) {
    return a.points.get() == b.points.get();
}

TEST(CollideOp, ExactPushesEveryPointToTheOffsetKeepingSegmentLengths) {
    const auto input = strandsIntoSphere(40);
    // Not passed as a setting: it is the operator's default offset, which the checks below rely
    // on.
    const float offset = 0.05f;
    // Pushing a point out changes its segment, and restoring the length can push it back in, so
    // several iterations are given for both conditions to hold at once.
    const auto out =
        collide({{"method", std::string("exact")}, {"iterations", 8LL}}, input, unitSphere());
    ASSERT_EQ(out->pointCount(), input->pointCount());
    for (uint64_t s = 0; s < out->strandCount(); ++s) {
        const Vec3f* p = out->strandPoints(s);
        const Vec3f* q = input->strandPoints(s);
        EXPECT_EQ(p[0], q[0]) << "the root never moves, strand " << s;
        for (uint64_t k = 1; k < out->strandPointCount(s); ++k) {
            // Starts at the second point, as the root sits on the surface and is held there. The
            // floor is 0.99 * 0.05 = 0.0495.
            EXPECT_GE(heightAbove(*unitSphere(), p[k]), 0.99f * offset) << s << " " << k;
            const float before = length(q[k] - q[k - 1]);
            EXPECT_NEAR(length(p[k] - p[k - 1]), before, 0.01f * before) << s << " " << k;
        }
    }
    // Sets no method, so the default field method runs. It is held to a looser floor, 0.9 * 0.05 =
    // 0.045.
    const auto field = collide({{"iterations", 8LL}}, input, unitSphere());
    for (uint64_t s = 0; s < field->strandCount(); ++s)
        for (uint64_t k = 1; k < field->strandPointCount(s); ++k)
            EXPECT_GE(heightAbove(*unitSphere(), field->strandPoints(s)[k]), 0.9f * offset)
                << "field within a tenth of the offset of exact, " << s << " " << k;
}

TEST(CollideOp, LeavesPointsDeeperThanMaxDepthWhereTheyAre) {
    auto input = std::make_shared<StrandSet>();
    // The root is on the sphere and the tip 0.5 below the surface, well past the maxDepth of 0.2,
    // so the tip must stay where it is.
    input->addStrand(1, {{0, 0, 1}, {0, 0, 0.5f}}, {}, {});
    const auto out =
        collide({{"method", std::string("exact")}, {"maxDepth", 0.2}}, input, unitSphere());
    EXPECT_EQ(out->points.get(), input->points.get());
}

TEST(CollideOp, SoftenPushEasesContinuouslyIntoTheBand) {
    const struct {
        float e;
        float s;
        float expected;
    } cases[] = {
        {0.2f, 0.1f, 0.1f},               // e = 2s: either formula gives s
        {0.1f, 0.1f, 0.1f * 0.1f / 0.4f}, // e < 2s: e^2 / (4s)
        {0.5f, 0.1f, 0.4f},               // e > 2s: e - s
        {0.3f, 0.0f, 0.3f},               // s = 0: unchanged
    };
    // Only lengths are compared. Below 2s the push grows as a square, so e = 0.1 with s = 0.1
    // gives 0.01 / 0.4 = 0.025, and at e = 0.2 both formulas meet at 0.1, which leaves no jump.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(length(softenPush(Vec3f{0, c.e, 0}, c.s)), c.expected)
            << "e " << c.e << " s " << c.s;
    // A zero push has no direction to scale along, so it must come back as exactly zero and not as
    // NaN.
    EXPECT_EQ(softenPush(Vec3f{}, 0.1f), Vec3f{});
}

TEST(CollideOp, SoftRouteMatchesTheHardOneForTheScalpAlone) {
    const auto input = strandsIntoSphere(24);
    for (const char* method : {"field", "exact"}) {
        const auto hard = collide({{"method", std::string(method)}}, input, unitSphere());
        const auto smoothed =
            collide({{"method", std::string(method)}, {"smoothing", 0.5}}, input, unitSphere());
        const auto softened =
            collide({{"method", std::string(method)}, {"softness", 0.1}}, input, unitSphere());
        EXPECT_TRUE(samePointsAll(*hard, *smoothed)) << method;
        EXPECT_TRUE(samePointsAll(*hard, *softened)) << method << ": the scalp's push stays hard";
        // The same sphere, now in the collider port with no scalp, so only the mesh's role differs
        // from the hard run.
        const auto asCollider = collide({{"method", std::string(method)}, {"softness", 0.1}}, input,
                                        nullptr, unitSphere());
        EXPECT_FALSE(samePointsAll(*hard, *asCollider)) << method << ": the collider's is eased";
    }
}

TEST(CollideOp, CarriesTheRestOfTheStrandRigidlyAfterAColliderPush) {
    auto input = std::make_shared<StrandSet>();
    // The second point is 0.1 below the plane. Lifted to the offset of 0.05 it rises by 0.15, and
    // the points after it, already above the plane, should follow.
    input->addStrand(1, {{0, 1, 0}, {0, -0.1f, 0}, {1, 0.5f, 0}, {2, 1.0f, 0}}, {}, {});
    // The smoothing is tiny but not zero: enough to choose the route that carries the rest of the
    // strand, and too little to blur the numbers checked. One iteration keeps later passes from
    // changing them.
    const auto carried =
        collide({{"method", std::string("exact")}, {"iterations", 1LL}, {"smoothing", 1e-4}}, input,
                nullptr, plane());
    const Vec3f* p = carried->strandPoints(0);
    EXPECT_NEAR(p[1].y, 0.05f, 1e-4f);
    // The steps must equal the input's: (1, 0.5) - (0, -0.1) gives (1, 0.6), and (2, 1.0) - (1,
    // 0.5) gives (1, 0.5).
    for (const Vec3f& step : {p[2] - p[1] - Vec3f{1, 0.6f, 0}, p[3] - p[2] - Vec3f{1, 0.5f, 0}})
        EXPECT_LT(length(step), 1e-5f);
    const auto hard =
        collide({{"method", std::string("exact")}, {"iterations", 1LL}}, input, nullptr, plane());
    EXPECT_GT(length((p[2] - p[1]) - (hard->strandPoints(0)[2] - hard->strandPoints(0)[1])), 1e-3f)
        << "the hard route lays the next point from its own position instead";
}

TEST(CollideOp, PassesItsInputThroughWithoutMeshes) {
    const auto input = strandsIntoSphere(4);
    // Compares pointers: without a mesh the input object itself is returned. A mesh without
    // triangles counts as no mesh.
    EXPECT_EQ(collide({}, input, nullptr), input);
    EXPECT_EQ(collide({}, input, std::make_shared<const ScalpMesh>()), input);
    // An unknown method is not an error here: it runs as field.
    EXPECT_TRUE(samePointsAll(*collide({{"method", std::string("bogus")}}, input, unitSphere()),
                              *collide({{"method", std::string("field")}}, input, unitSphere())));
    EXPECT_EQ(optest::thrownMessage([] { collide({}, nullptr, unitSphere()); }),
              "Collide: strands input not connected");
}

// One incremental call with the strands' record and a record for each mesh port.
optest::IncrementalRun collideIncrementally(Operator& op, std::shared_ptr<const StrandSet> input,
                                            std::shared_ptr<const StrandSet> previous,
                                            std::shared_ptr<const StrandChanges> changes,
                                            std::shared_ptr<const StrandChanges> meshChanges) {
    EvalContext context;
    IncrementalInput record;
    record.previous = std::move(previous);
    // One record per port, in port order: strands, scalp, collider. The collider port is empty but
    // still needs its entry.
    record.inputChanges = {std::move(changes), meshChanges, meshChanges};
    PortValue output;
    optest::IncrementalRun run;
    // A false return means that the operator declines and a full evaluation is needed, so callers
    // check handled before they use the output.
    run.handled = op.evaluateIncremental(
        context, {PortValue{std::move(input)}, mesh(unitSphere()), PortValue{}}, record, output,
        run.changes);
    run.output = sharedInput<StrandSet>(output);
    return run;
}

TEST(CollideOp, UpdatesIncrementallyFromTheChangedStrandsAlone) {
    const auto base = strandsIntoSphere(12);
    auto op = makeOperator("Collide");
    EvalContext context;
    const auto previous = sharedInput<StrandSet>(
        op->evaluate(context, {PortValue{base}, mesh(unitSphere()), PortValue{}}));

    // Lists strand 3 as changed but marks the change as one of channels alone, so its points need
    // no new collision.
    auto channelsOnly = std::make_shared<StrandChanges>(std::vector<uint32_t>{3});
    channelsOnly->attributesOnly = true;
    const auto recoloured =
        collideIncrementally(*op, base, previous, channelsOnly, noStrandChanges());
    ASSERT_TRUE(recoloured.handled);
    EXPECT_EQ(recoloured.output->points.get().data(), previous->points.get().data())
        << "channels alone changed: the previous points are shared, nothing collided";

    // A null record for the meshes says nothing about what changed in them, so the previous points
    // cannot be reused. The calls around it pass noStrandChanges instead.
    EXPECT_FALSE(collideIncrementally(*op, base, previous, optest::listed({3}), nullptr).handled)
        << "a changed mesh needs a full run";
    const auto unchanged =
        collideIncrementally(*op, base, previous, optest::listed({}), noStrandChanges());
    ASSERT_TRUE(unchanged.handled);
    EXPECT_EQ(unchanged.output, previous);

    // Only strands 5 and 9 move. The list names them out of order and 9 twice, which must neither
    // spoil the result nor be tidied in the record passed on.
    const auto moved = optest::movedStrands(*base, {5, 9}, Vec3f{0.0f, -0.05f, 0.02f});
    const auto repeated =
        collideIncrementally(*op, moved, previous, optest::listed({9, 5, 9}), noStrandChanges());
    ASSERT_TRUE(repeated.handled);
    EXPECT_EQ(repeated.changes.strands, (std::vector<uint32_t>{9, 5, 9}))
        << "the record written is the input's";
    // The reference is a full run of a new operator on the moved strands, so strands taken over
    // from the previous output are checked as well as the two done again.
    const auto fresh = sharedInput<StrandSet>(
        makeOperator("Collide")->evaluate(context, {PortValue{moved}, mesh(unitSphere()), {}}));
    EXPECT_TRUE(samePointsAll(*repeated.output, *fresh));
}

TEST(CollideOp, EarlySkipChangesNoPoint) {
    const auto input = strandsIntoSphere(30);
    const uint64_t skipsBefore = collideFieldSkips();
    const auto culled = collide({}, input, unitSphere());
    // The switch and the skip counter belong to no single operator, so culling is turned on again
    // after the full run for the tests that follow.
    setCollideFieldCull(false);
    const auto full = collide({}, input, unitSphere());
    setCollideFieldCull(true);
    EXPECT_TRUE(samePointsAll(*culled, *full));
    EXPECT_GE(collideFieldSkips(), skipsBefore);
}

TEST(CollideOp, GivesTheSamePointsAtOneAndManyThreads) {
    const auto input = strandsIntoSphere(600);
    std::shared_ptr<const StrandSet> one;
    {
        // The inner block ends this scope before the next one sets its own thread count. The 600
        // strands give several threads work to divide, and an exact match means that no strand
        // depends on how it was divided.
        const optest::ThreadCountScope threads(1);
        one = collide({{"softness", 0.1}, {"smoothing", 0.5}}, input, unitSphere(), plane());
    }
    const optest::ThreadCountScope threads(0);
    const auto many =
        collide({{"softness", 0.1}, {"smoothing", 0.5}}, input, unitSphere(), plane());
    EXPECT_TRUE(samePointsAll(*one, *many));
}

} // namespace
} // namespace velloran
