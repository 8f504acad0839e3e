/*
 * Checks buildScaleMesh, which bakes the scales and bent instances of a strand set into one mesh
 * with a record per piece, against expected geometry, colours, quad choices and cache counters.
 * ScaleField supplies editable input: a test changes its set or strands, and attached() then
 * publishes a copy of the set for the build. The overload with a ScaleMeshCache is run repeatedly
 * on one cache to test reuse, while the overload without one serves as a reference that owes
 * nothing to earlier builds. expectInvariants checks the array layout that the tests rely on when
 * they index through the records.
 */
#include "mesh/buildScaleMesh.h"

#include "bumpySphere.h"
#include "expectNear.h"
#include "instanceFixtures.h"
#include "mesh/placeInstances.h"
#include "mesh/prototypeFit.h"
#include "strands/StrandCurve.h"
#include "strands/builtinPrototypes.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velloran {
namespace {

using testkit::expectNear;
using testkit::specOn;

// The ranges of consecutive records follow each other from 0 and cover every array.
void expectInvariants(const ScaleMesh& mesh) {
    uint64_t vertices = 0;
    uint64_t triangles = 0;
    for (const ScaleRecord& r : mesh.scales) {
        // Both counters still hold the totals of the records before this one, so a gap or an
        // overlap in either range fails here.
        EXPECT_EQ(r.firstVertex, vertices);
        EXPECT_EQ(r.firstTriangle, triangles);
        vertices += r.vertexCount;
        triangles += r.triangleCount;
        // The totals now include this record and serve as its end bounds: with firstTriangle 2 and
        // triangleCount 2 the loop reads indices 6 to 11. Indices count from the start of the
        // mesh, not from firstVertex, and must stay within the record's own vertices. A failed
        // ASSERT leaves this helper only; the calling test runs on.
        for (uint64_t k = 3 * uint64_t{r.firstTriangle}; k < 3 * triangles; ++k) {
            ASSERT_GE(mesh.indices[k], r.firstVertex);
            ASSERT_LT(mesh.indices[k], vertices);
        }
    }
    // The totals must use up the arrays exactly, so elements left over at the end of an array fail
    // too.
    EXPECT_EQ(mesh.positions.size(), vertices);
    EXPECT_EQ(mesh.normals.size(), vertices);
    EXPECT_EQ(mesh.tangents.size(), vertices);
    EXPECT_EQ(mesh.uvs.size(), vertices);
    EXPECT_EQ(mesh.colors.size(), vertices);
    EXPECT_EQ(mesh.indices.size(), 3 * triangles);
}

// Strands of two points rising from a grid of roots on the flat scalp, one scale spec each.
struct ScaleField {
    std::shared_ptr<const ScalpMesh> scalp = testkit::makeFlatScalp(50.0f, 10);
    StrandSet strands;
    InstanceSet set;

    ScaleField(std::size_t count, const std::string& prototype = "velloran:scale") {
        set.prototypes = {prototype};
        // The smallest square grid that holds count roots: 3 strands give side 2, with roots at
        // -40 and 0 on x and z, and 40 strands give side 7.
        const auto side = static_cast<std::size_t>(std::ceil(std::sqrt(count)));
        for (std::size_t i = 0; i < count; ++i) {
            const Vec3f root{-40.0f + 80.0f * static_cast<float>(i % side) / side, 0.0f,
                             -40.0f + 80.0f * static_cast<float>(i / side) / side};
            // Strand ids start at 1 and seeds at 1000, both in step with the index, so a record
            // that mixes up id, seed and index is noticed.
            strands.addStrand(i + 1, {root, root + Vec3f{0.3f, 0.1f, 0.0f}}, {},
                              testkit::rootOn(*scalp, root));
            InstanceSpec spec = specOn(i + 1, 1000 + i);
            spec.isScale = true;
            spec.aspect = 0.5f;
            set.specs.push_back(spec);
        }
    }
    // Copies set into a new shared snapshot, so later edits to set stay unseen until the next
    // call. Edits to strands need no such step, because the returned reference is to the member
    // itself.
    const StrandSet& attached() {
        strands.instances = std::make_shared<const InstanceSet>(set);
        return strands;
    }
};

TEST(buildScaleMesh, NothingToBakeResetsTheCache) {
    ScaleField field(3);
    ScaleMeshCache cache;
    // Fills the cache first, since resetting an empty one would show nothing.
    ASSERT_NE(buildScaleMesh(cache, field.attached(), field.scalp, {}, {}), nullptr);
    EXPECT_EQ(cache.scaleCount, 3u);
    for (InstanceSpec& spec : field.set.specs)
        spec.isScale = false;
    EXPECT_EQ(buildScaleMesh(cache, field.attached(), field.scalp, {}, {}), nullptr);
    EXPECT_EQ(cache.previous, nullptr);
    EXPECT_TRUE(cache.entries.empty());
    EXPECT_EQ(cache.scaleCount, 0u);
    field.strands.instances = nullptr;
    EXPECT_EQ(buildScaleMesh(field.strands, field.scalp, {}, {}), nullptr);
    // Scales whose strands are all missing leave nothing either.
    ScaleField orphans(2);
    // Ids 1 and 2 become 101 and 102, which no strand has.
    for (InstanceSpec& spec : orphans.set.specs)
        spec.strandId += 100;
    EXPECT_EQ(buildScaleMesh(orphans.attached(), orphans.scalp, {}, {}), nullptr);
}

TEST(buildScaleMesh, AnUnresolvedPrototypeIsAQuadFacingTheTiltedUpAxis) {
    ScaleField field(1, "pebble");
    field.set.specs[0].tile = 1.0f;
    const InstancePrototype invalid; // known to the resolver but not valid
    const PrototypeResolver resolver = [&](const std::string&) { return &invalid; };
    const auto mesh = buildScaleMesh(field.attached(), field.scalp, resolver, {});
    ASSERT_NE(mesh, nullptr);
    expectInvariants(*mesh);
    ASSERT_EQ(mesh->scales.size(), 1u);
    const ScaleRecord& r = mesh->scales[0];
    EXPECT_TRUE(r.quad);
    EXPECT_EQ(r.vertexCount, 4u);
    EXPECT_EQ(r.triangleCount, 2u);
    EXPECT_EQ(mesh->indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    const std::vector<std::array<float, 2>> uvs{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_EQ(mesh->uvs, uvs);
    for (const Vec3f& n : mesh->normals)
        expectNear(n, normalized(r.axisZ));
    EXPECT_GT(normalized(r.axisY).y, 0.0f); // the tile turns the tip up
    // Corners 1 and 2 have the uvs (1, 0) and (1, 1), so this edge runs along v and must span the
    // full length of axisY.
    expectNear(mesh->positions[2] - mesh->positions[1], r.axisY);
}

TEST(buildScaleMesh, TheBudgetTurnsAllAutoScalesIntoQuadsTogether) {
    const ScaleBudget viewport{true, 2000000};
    ScaleField many(30000);
    // Gives 3000 specs that insist on a mesh and, with spec 1 below, one that insists on a quad;
    // the others leave the choice to the budget.
    for (std::size_t i = 0; i < many.set.specs.size(); i += 10)
        many.set.specs[i].preview = 1; // meshes
    many.set.specs[1].preview = 2;     // quads
    const auto overBudget = buildScaleMesh(many.attached(), nullptr, {}, viewport);
    ASSERT_NE(overBudget, nullptr);
    expectInvariants(*overBudget);
    // The undecided scales turn into quads like spec 1, while the 3000 stay meshes even over the
    // budget. The spec is found through specIndex, not through the record's position.
    for (const ScaleRecord& r : overBudget->scales)
        ASSERT_EQ(r.quad, many.set.specs[r.specIndex].preview != 1) << r.specIndex;
    // A default budget makes meshes of all scales, even of spec 1 with its preview of 2.
    const auto unlimited = buildScaleMesh(many.attached(), nullptr, {}, ScaleBudget{});
    for (const ScaleRecord& r : unlimited->scales)
        ASSERT_FALSE(r.quad);
    // With a third of the scales the undecided ones stay within the budget, which leaves spec 1 as
    // the lone quad.
    ScaleField fewer(10000);
    fewer.set.specs[1].preview = 2;
    const auto withinBudget = buildScaleMesh(fewer.attached(), nullptr, {}, viewport);
    for (const ScaleRecord& r : withinBudget->scales)
        ASSERT_EQ(r.quad, r.specIndex == 1) << r.specIndex;
}

TEST(buildScaleMesh, ASecondBuildReusesEveryUnchangedScale) {
    ScaleField field(40, "velloran:scaleRound");
    field.set.specs[3].preview = 2;
    field.set.specs[5].followStrand = true;
    field.set.specs[6].conform = false;
    // A limit of 0 does not force quads: quadCount below is 1, for spec 3 alone. Its preview of 2
    // counts here, unlike with a default budget.
    const ScaleBudget budget{true, 0};
    ScaleMeshCache cache;
    const auto first = buildScaleMesh(cache, field.attached(), field.scalp, {}, budget);
    ASSERT_NE(first, nullptr);
    expectInvariants(*first);
    EXPECT_EQ(cache.scaleCount, 40u);
    EXPECT_EQ(cache.reusedCount, 0u);
    EXPECT_EQ(cache.quadCount, 1u);
    EXPECT_EQ(cache.bentCount, 38u); // conformed or following: all but the quad and spec 6
    // attached() makes a new InstanceSet for this call, so full reuse shows that scales are
    // matched by content and not by the identity of the set.
    const auto second = buildScaleMesh(cache, field.attached(), field.scalp, {}, budget);
    expectInvariants(*second);
    EXPECT_EQ(cache.reusedCount, cache.scaleCount);
    // The counter covers the bending done in this build, not the bent scales in the mesh, so it
    // drops to 0 when all are reused.
    EXPECT_EQ(cache.bentCount, 0u);
    EXPECT_EQ(second->positions, first->positions);
    EXPECT_EQ(second->normals, first->normals);
    EXPECT_EQ(second->tangents, first->tangents);
    EXPECT_EQ(second->colors, first->colors);
    EXPECT_EQ(second->indices, first->indices);
    EXPECT_EQ(cache.previous, second);

    // A moved strand rebuilds only its scale (shortened, so that the skin field's reach, set
    // by the longest scale, stays); moving the scalp rebuilds all.
    field.strands.mutableStrandPoints(5)[1].y -= 0.05f;
    // The edit lowers the tip from 0.1 to 0.05 above the root and shortens the strand from about
    // 0.316 to 0.304. The other 39 scales keep their vertices.
    buildScaleMesh(cache, field.attached(), field.scalp, {}, budget);
    EXPECT_EQ(cache.reusedCount, 39u);
    // Only the scalp changes here, neither strands nor specs. The rebuild even takes in the quad
    // and spec 6, which does not conform.
    std::vector<Vec3f> moved = field.scalp->points();
    for (Vec3f& p : moved)
        p.y -= 0.01f;
    const auto lowered = std::make_shared<const ScalpMesh>(field.scalp->withPoints(moved));
    const auto third = buildScaleMesh(cache, field.attached(), lowered, {}, budget);
    expectInvariants(*third);
    EXPECT_EQ(cache.reusedCount, 0u);
}

TEST(buildScaleMesh, ScalesSharingASeedReuseOnlyTheLastOnesVertices) {
    ScaleField field(6);
    // The seeds become 1000, 1004, 1002, 1003, 1004, 1005: five distinct values for six scales,
    // hence five cache entries.
    field.set.specs[1].seed = field.set.specs[4].seed;
    ScaleMeshCache cache;
    const auto first = buildScaleMesh(cache, field.attached(), field.scalp, {}, {});
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(cache.entries.size(), 5u);
    // Strictly rising seeds mean that the entries are sorted and hold no duplicate.
    for (std::size_t k = 1; k < cache.entries.size(); ++k)
        EXPECT_LT(cache.entries[k - 1].seed, cache.entries[k].seed);
    const auto shared =
        std::find_if(cache.entries.begin(), cache.entries.end(),
                     [&](const ScaleCacheEntry& e) { return e.seed == field.set.specs[4].seed; });
    ASSERT_NE(shared, cache.entries.end());
    EXPECT_EQ(shared->firstVertex, first->scales[4].firstVertex);
    const auto second = buildScaleMesh(cache, field.attached(), field.scalp, {}, {});
    // Spec 1 finds spec 4's entry, whose key is not its own, and is built afresh, alike.
    EXPECT_EQ(cache.reusedCount, 5u);
    EXPECT_EQ(second->positions, first->positions);
    EXPECT_EQ(second->normals, first->normals);
}

TEST(buildScaleMesh, RecycledArraysAreOverwrittenInFull) {
    ScaleField large(40);
    // Has another prototype and another grid than large, yet shares the seeds 1000 to 1009 with
    // it, so a scale taken over on its seed alone would differ from the fresh build. The counts 40
    // and 10 make the arrays shrink and grow in turn.
    ScaleField small(10, "velloran:scaleShield");
    small.set.specs[2].preview = 2;
    const ScaleBudget budget{true, 0};
    ScaleMeshCache cache;
    // Nothing holds the built meshes, so each build may overwrite the one before the last.
    for (ScaleField* field : {&large, &small, &large, &small, &large}) {
        buildScaleMesh(cache, field->attached(), field->scalp, {}, budget);
        // Built without a cache, so nothing from an earlier round can be left in it.
        const auto fresh = buildScaleMesh(field->attached(), field->scalp, {}, budget);
        // A plain reference, because a shared pointer kept here would be a second owner of the
        // mesh. It is used within this round only, as the next build replaces cache.previous.
        const ScaleMesh& built = *cache.previous;
        expectInvariants(built);
        EXPECT_EQ(built.positions, fresh->positions);
        EXPECT_EQ(built.normals, fresh->normals);
        EXPECT_EQ(built.uvs, fresh->uvs);
        EXPECT_EQ(built.colors, fresh->colors);
        EXPECT_EQ(built.indices, fresh->indices);
        ASSERT_EQ(built.scales.size(), fresh->scales.size());
        for (std::size_t i = 0; i < built.scales.size(); ++i)
            EXPECT_EQ(built.scales[i].matrix(), fresh->scales[i].matrix());
    }
    EXPECT_NE(cache.recycled, nullptr);
}

TEST(buildScaleMesh, AFlatUntiltedScaleLiesOnTheSkinAtItsPlacement) {
    ScaleField field(4);
    // Takes the same set, strands and scalp as the build, and its results line up one to one with
    // mesh->scales, since no scale is dropped here.
    const auto placements = placeInstances(field.set, field.strands, field.scalp.get());
    const auto mesh = buildScaleMesh(field.attached(), field.scalp, {}, {});
    ASSERT_NE(mesh, nullptr);
    expectInvariants(*mesh);
    const PrototypeFit fit = prototypeFit(builtinPrototype("velloran:scale"));
    for (std::size_t i = 0; i < mesh->scales.size(); ++i) {
        const ScaleRecord& r = mesh->scales[i];
        // Compared without tolerance: the record must carry the placement's axes and position
        // unchanged.
        EXPECT_EQ(r.axisY, placements[i].yAxis);
        EXPECT_EQ(r.origin, placements[i].position);
        EXPECT_EQ(r.axisX, placements[i].xAxis);
        EXPECT_EQ(r.seed, 1000 + i);
        EXPECT_EQ(r.strandId, i + 1);
        EXPECT_GE(r.random, 0.0f);
        EXPECT_LT(r.random, 1.0f);
        EXPECT_NE(r.rootUV, (std::array<float, 2>{0, 0}));
        // The roots lie at y = 0 on a flat scalp, so y is the height over the skin. The first
        // check below catches vertices that sink in; the check on the lowest one catches a scale
        // that floats.
        float lowest = 1e30f;
        for (uint32_t v = r.firstVertex; v < r.firstVertex + r.vertexCount; ++v) {
            lowest = std::min(lowest, mesh->positions[v].y);
            EXPECT_GE(mesh->positions[v].y, -1e-5f);
        }
        EXPECT_NEAR(lowest, 0.0f, 1e-5f);
        EXPECT_NEAR(length(r.axisY) * fit.length, length(placements[i].yAxis) * fit.length, 1e-6f);
    }
}

TEST(buildScaleMesh, AFollowedScaleEasesFromTheSkinIntoTheStrandsCurve) {
    const auto scalp = testkit::makeFlatScalp(5.0f, 2);
    StrandSet strands; // leaving the skin at 45 degrees toward +x
    // The first two segments form one straight line and the last turns steeper, so the strand has
    // a real bend to follow.
    const std::vector<Vec3f> points{{0, 0, 0}, {0.5f, 0.5f, 0}, {1, 1, 0}, {1.2f, 1.6f, 0}};
    strands.addStrand(1, points, {}, testkit::rootOn(*scalp, {0, 0, 0}));
    InstanceSet set;
    set.prototypes = {"velloran:scale"};
    InstanceSpec spec = specOn(1, 9);
    spec.isScale = true;
    spec.followStrand = true;
    spec.stack = 0.0f;
    set.specs = {spec};
    strands.instances = std::make_shared<const InstanceSet>(set);
    const auto mesh = buildScaleMesh(strands, scalp, {}, {});
    ASSERT_NE(mesh, nullptr);
    expectInvariants(*mesh);
    const ScaleRecord& r = mesh->scales[0];
    const InstancePrototype& plate = *builtinPrototype("velloran:scale");
    const PrototypeFit fit = prototypeFit(&plate);
    const float lenY = length(r.axisY);
    const float lenZ = length(r.axisZ);
    const float lenX = length(r.axisX);
    // Made from the same points and the scale's own x axis, so that its frames can be held against
    // the built vertices.
    const StrandCurve curve(points.data(), points.size(), r.axisX);
    // Vertices between minY and a quarter of the length are blended from both poses and match
    // neither, so the loop passes over them.
    int rigid = 0, bent = 0;
    for (uint32_t j = 0; j < r.vertexCount; ++j) {
        const Vec3f& p = plate.positions[j];
        const Vec3f& world = mesh->positions[j];
        if (p.y == fit.minY) {
            // Weight 0: the rigid pose, already on the flat skin.
            expectNear(world, r.origin + r.axisX * p.x + r.axisY * p.y + r.axisZ * p.z);
            ++rigid;
        } else if (p.y >= fit.minY + 0.25f * fit.length) {
            // Weight 1: on the strand's frame at its arc length, off the curve by its x and z.
            Vec3f c, t, n;
            // The distance along the curve is y times the length of axisY. The vertex must lie in
            // the plane across the tangent there, as far from the curve as its scaled x and z say:
            // offsets of 0.03 and 0.04 give 0.05.
            curve.evaluate(lenY * p.y, c, t, n, false);
            EXPECT_NEAR(dot(world - c, t), 0.0f, 1e-5f);
            EXPECT_NEAR(length(world - c), std::hypot(lenX * p.x, lenZ * p.z), 1e-5f);
            ++bent;
        }
    }
    // Both zones must have been met, or the loop would have passed without checking anything.
    EXPECT_GT(rigid, 0);
    EXPECT_GT(bent, 0);
}

TEST(buildScaleMesh, ABentInstanceLaysTheChosenAxisAlongItsStrand) {
    // A thin strip along x from 0 to 1.
    InstancePrototype strip;
    strip.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0.1f, 0}, {1, 0.1f, 0}};
    strip.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    strip.indices = {0, 1, 3, 0, 3, 2};
    strip.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    strip.hash = 42;
    // A default-constructed prototype does not count as valid, as the quad test above relies on,
    // so a handmade one has to set this.
    strip.valid = true;
    StrandSet strands; // straight up +z, length 4
    strands.addStrand(1, {{0, 0, 0}, {0, 0, 2}, {0, 0, 4}}, {}, {});
    InstanceSet set;
    set.prototypes = {"strip"};
    InstanceSpec spec = specOn(1, 3);
    spec.deform = true;
    spec.deformAxis = 0;
    // On a strand of length 4 this puts the strip's start at distance 1. The scale of 2 then
    // stretches its x range of 0 to 1 over two units, up to distance 3.
    spec.t = 0.25f;
    spec.scale = 2.0f;
    set.specs = {spec};
    strands.instances = std::make_shared<const InstanceSet>(set);
    const PrototypeResolver resolver = [&](const std::string& name) -> const InstancePrototype* {
        return name == "strip" ? &strip : nullptr;
    };
    ScaleMeshCache cache;
    const auto mesh = buildScaleMesh(cache, strands, nullptr, resolver, {});
    ASSERT_NE(mesh, nullptr);
    expectInvariants(*mesh);
    // The spec is not a scale, so the counter takes in deformed instances too.
    EXPECT_EQ(cache.bentCount, 1u);
    // Points on the x axis of the strip land on the strand at distance 1 + 2 x.
    expectNear(mesh->positions[0], Vec3f{0, 0, 1});
    expectNear(mesh->positions[1], Vec3f{0, 0, 3});
    // The strip's u grows with x, the axis laid along the strand, so the tangents point up the
    // strand as well.
    for (const Vec3f& t : mesh->tangents)
        expectNear(t, Vec3f{0, 0, 1});
    // Colours run along the strand: the default colour everywhere here, rootColor at t 0.25.
    EXPECT_EQ(mesh->scales[0].rootColor, mesh->colors[0]);
}

TEST(buildScaleMesh, ColoursFollowTheLookChannels) {
    ScaleField field(2);
    field.strands.addPointChannel("colorR", 0.0f);
    field.strands.addPointChannel("colorG", 0.0f);
    field.strands.addPointChannel("colorB", 0.0f);
    std::vector<float>& red = *field.strands.mutablePointChannel("colorR");
    // Each strand has two points, so strand 0 owns the values 0 and 1 and strand 1 the values 2
    // and 3.
    red[1] = 1.0f; // strand 0's tip
    const auto mesh = buildScaleMesh(field.attached(), field.scalp, {}, {});
    const ScaleRecord& r = mesh->scales[0];
    const InstancePrototype& plate = *builtinPrototype("velloran:scale");
    const PrototypeFit fit = prototypeFit(&plate);
    // The root point keeps the default of 0 in all three channels. From there red rises linearly
    // to 1 at the plate's far end, so a vertex halfway up gets 0.5.
    EXPECT_EQ(r.rootColor, (Vec3f{0, 0, 0}));
    for (uint32_t j = 0; j < r.vertexCount; ++j)
        EXPECT_NEAR(mesh->colors[j].x, (plate.positions[j].y - fit.minY) / fit.length, 1e-6f);
    // Without per-point colour the melanin gives one colour per strand.
    ScaleField plain(1);
    // The value given with a new strand channel applies to the strand that already exists, and
    // more melanin must give a darker colour.
    plain.strands.addStrandChannel("melanin", 0.9f);
    const auto dark = buildScaleMesh(plain.attached(), plain.scalp, {}, {});
    ScaleField light(1);
    light.strands.addStrandChannel("melanin", 0.1f);
    const auto pale = buildScaleMesh(light.attached(), light.scalp, {}, {});
    EXPECT_LT(dark->colors[0].x, pale->colors[0].x);
}

TEST(ConcurrentBuildScaleMesh, MeshesDoNotDependOnTheThreadCount) {
    const auto sphere = std::make_shared<const ScalpMesh>(testkit::makeBumpySphere(24, 32));
    testkit::TestRandom random(3);
    StrandSet strands;
    InstanceSet set;
    set.prototypes = {"velloran:scale", "velloran:scaleShield"};
    for (uint64_t i = 0; i < 600; ++i) {
        // Elements in braces are evaluated from left to right, unlike function arguments, so the
        // draws reach x, y and z in a fixed order and the input is repeatable.
        const Vec3f at{random.between(-1, 1), random.between(-1, 1), random.between(-1, 1)};
        // The search distance of 1e30 rules out no point, so each random position finds its
        // nearest place on the sphere.
        const SurfacePoint root = sphere->closestPoint(at, 1e30f);
        const Vec3f bend{random.between(-0.1f, 0.1f), random.between(-0.1f, 0.1f), 0.0f};
        // With d = normal * 0.05 + bend the points are root, root + d and root + 2d, so the
        // strands are straight but lean at random. The bend reaches 0.1 per axis and can outweigh
        // the normal, so some strands may point into the sphere.
        strands.addStrand(i,
                          {root.position, root.position + root.normal * 0.05f + bend,
                           root.position + root.normal * 0.1f + bend * 2.0f},
                          {}, root.location);
        // Each fourth instance is bent, the others are scales. Bent ones have an odd i and so use
        // prototype 1, while the follow flag has a period of 3 and falls on both kinds. The seeds
        // i * 7 are distinct, which full reuse below depends on.
        InstanceSpec spec = specOn(i, i * 7);
        spec.isScale = i % 4 != 3;
        spec.deform = i % 4 == 3;
        spec.prototype = static_cast<int32_t>(i % 2);
        spec.followStrand = i % 3 == 0;
        spec.tile = 1.0f;
        spec.stack = 0.05f;
        spec.aspect = 0.4f;
        spec.spin = random.between(-1, 1);
        spec.scale = spec.deform ? 0.05f : 1.0f;
        set.specs.push_back(spec);
    }
    strands.instances = std::make_shared<const InstanceSet>(set);
    // The thread count is not an argument of the build but a setting made beforehand, so the
    // serial build has to finish before the count changes.
    setThreadCount(1);
    ScaleMeshCache serialCache;
    const auto serial = buildScaleMesh(serialCache, strands, sphere, {}, {});
    setThreadCount(0);
    // A cache of its own: with serialCache this build could take over the serial vertices, and
    // comparing them would show nothing.
    ScaleMeshCache parallelCache;
    const auto parallel = buildScaleMesh(parallelCache, strands, sphere, {}, {});
    const auto reused = buildScaleMesh(parallelCache, strands, sphere, {}, {});
    ASSERT_NE(serial, nullptr);
    expectInvariants(*serial);
    EXPECT_EQ(serial->positions, parallel->positions);
    EXPECT_EQ(serial->normals, parallel->normals);
    EXPECT_EQ(serial->tangents, parallel->tangents);
    EXPECT_EQ(serial->colors, parallel->colors);
    EXPECT_EQ(reused->positions, parallel->positions);
    EXPECT_EQ(parallelCache.reusedCount, 600u);
    // Conformed vertices stay out of the skin (at least 0.92 from the centre).
    for (const ScaleRecord& r : serial->scales)
        if (set.specs[r.specIndex].isScale) {
            // The lowest points of the sphere have radius 1 - 0.08 = 0.92, and the flat triangles
            // between points run slightly deeper, which the bound of 0.9 leaves room for.
            for (uint32_t v = r.firstVertex; v < r.firstVertex + r.vertexCount; ++v)
                ASSERT_GT(length(serial->positions[v]), 0.9f) << r.specIndex;
        }
}

} // namespace
} // namespace velloran
