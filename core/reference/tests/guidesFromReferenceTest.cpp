/*
 * Runs the whole path from a scalp and reference views to hair guides and checks the result as a
 * caller sees it. A striped scene with a known hair direction tests the traced guides, while a
 * cheap view with only a direction field tests symmetry. The result holds traced guides, each
 * directly followed by its mirror copy if it has one, together with counts of the roots that
 * failed and the reason. Input checks, thread independence and a trace that ends too early are
 * covered as well.
 */
#include "reference/guidesFromReference.h"

#include "mesh/ScalpMesh.h"
#include "reference/scalpDiagonal.h"
#include "reference/scatterReferenceRoots.h"
#include "referenceScene.h"
#include "strands/parallelFor.h"
#include "thrownMessage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

using testkit::thrownMessage;

GuidesFromReferenceOptions stripeOptions() {
    GuidesFromReferenceOptions options;
    options.guideCount = 80;
    options.shellResolution = 48;
    return options;
}

const ScalpMesh& cap() {
    // Built on the first call and shared by the tests that follow, so returned references stay
    // valid and the scalp must stay const.
    static const ScalpMesh scalp = testkit::sphereCap();
    return scalp;
}

const ReferenceGuideResult& stripeResult() {
    // The full run happens once, on first use; later callers get the same result.
    static const ReferenceGuideResult result =
        guidesFromReference(cap(), testkit::threeStripeViews(), stripeOptions());
    return result;
}

TEST(guidesFromReference, ChecksTheScalpBeforeTheViews) {
    // Two points and no triangles. The first call below also passes no views, so its message shows
    // that the scalp is checked first.
    const ScalpMesh noTriangles({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, {});
    EXPECT_EQ(
        thrownMessage<std::invalid_argument>([&] { guidesFromReference(noTriangles, {}, {}); }),
        "guidesFromReference: the scalp has no triangles");
    EXPECT_EQ(thrownMessage<std::invalid_argument>([&] { guidesFromReference(cap(), {}, {}); }),
              "guidesFromReference: no views");
    EXPECT_EQ(thrownMessage<std::invalid_argument>(
                  [&] { guidesFromReference(cap(), {ReferenceView{}}, {}); }),
              "guidesFromReference: a view has no image, mask or field");
}

TEST(guidesFromReference, StripedPhotosGrowGuidesAlongTheStripes) {
    const ReferenceGuideResult& result = stripeResult();
    EXPECT_EQ(result.symmetry, ReferenceSymmetry::topology);
    EXPECT_GT(result.roots, 0);
    // A root is counted under one failure at most, so the three counts together cannot exceed the
    // number of roots.
    EXPECT_LE(result.notSeen + result.noHair + result.tooShort, result.roots);
    EXPECT_GT(result.step, 0.0f);
    EXPECT_GT(result.maxLength, result.step);
    EXPECT_FLOAT_EQ(result.lift, 0.004f * scalpDiagonal(cap()));
    EXPECT_GT(result.shellFill, 0.0f);
    EXPECT_GT(result.hairLength, 0.0f);
    EXPECT_TRUE(result.look.valid);
    EXPECT_GT(result.look.samples, 0);
    EXPECT_GT(result.look.color[0], result.look.color[2]); // brown hair
    EXPECT_GT(result.look.coverage, 0.0f);
    EXPECT_EQ(result.vertexCoverage.size(), cap().points().size());
    // The per-view data is kept only on request through keepViews.
    EXPECT_TRUE(result.viewFields.empty());

    int traced = 0, mirrored = 0, along = 0;
    for (std::size_t g = 0; g < result.guides.size(); ++g) {
        const ReferenceGuide& guide = result.guides[g];
        ASSERT_EQ(guide.points.size(), 16u);
        if (guide.mirrorOf >= 0) {
            ++mirrored;
            // The source of a mirror is itself a traced guide, so mirrors never form chains, and
            // it stands directly before its copy.
            EXPECT_EQ(result.guides[static_cast<std::size_t>(guide.mirrorOf)].mirrorOf, -1);
            EXPECT_EQ(static_cast<std::size_t>(guide.mirrorOf) + 1, g);
            continue;
        }
        ++traced;
        EXPECT_EQ(guide.points.front(), cap().positionAt(guide.root));
        // The first segments along the scalp (the very first rises along the normal by the
        // lift).
        const Vec3f p = guide.points.front(), n = normalized(p);
        const Vec3f first = guide.points[3] - p;
        // Removes the part along the normal, so that only the direction within the surface is
        // compared. Taking the normalised position as the normal relies on the cap being part of a
        // sphere around the origin.
        const Vec3f flat = normalized(first - n * dot(n, first));
        // Stripes give a line without a sense, hence the absolute value. A guide counts when it
        // lies within 15 degrees, a cosine of about 0.966, and each traced guide has to.
        along += std::fabs(dot(flat, testkit::hairDirectionAt(p))) >=
                 std::cos(15.0f * 3.14159265f / 180.0f);
    }
    EXPECT_GT(traced, 10);
    EXPECT_GT(mirrored, 0);
    EXPECT_EQ(along, traced);
}

void expectSameResult(const ReferenceGuideResult& a, const ReferenceGuideResult& b) {
    // The sizes are asserted before the loop indexes both lists. A failed assertion leaves this
    // helper only, not the calling test.
    ASSERT_EQ(a.guides.size(), b.guides.size());
    for (std::size_t g = 0; g < a.guides.size(); ++g) {
        EXPECT_EQ(a.guides[g].points, b.guides[g].points);
        EXPECT_EQ(a.guides[g].root, b.guides[g].root);
        EXPECT_EQ(a.guides[g].mirrorOf, b.guides[g].mirrorOf);
        EXPECT_EQ(a.guides[g].confidence, b.guides[g].confidence);
        EXPECT_EQ(a.guides[g].stop, b.guides[g].stop);
    }
    EXPECT_EQ(a.roots, b.roots);
    EXPECT_EQ(a.notSeen, b.notSeen);
    EXPECT_EQ(a.noHair, b.noHair);
    EXPECT_EQ(a.tooShort, b.tooShort);
    EXPECT_EQ(a.step, b.step);
    EXPECT_EQ(a.maxLength, b.maxLength);
    EXPECT_EQ(a.shellFill, b.shellFill);
    EXPECT_EQ(a.edgeLength, b.edgeLength);
    EXPECT_EQ(a.hairLength, b.hairLength);
    EXPECT_EQ(a.vertexCoverage, b.vertexCoverage);
    EXPECT_EQ(a.look.color, b.look.color);
    EXPECT_EQ(a.look.melanin, b.look.melanin);
    EXPECT_EQ(a.look.clumpPeriod, b.look.clumpPeriod);
    EXPECT_EQ(a.look.strayRatio, b.look.strayRatio);
    EXPECT_EQ(a.look.coverage, b.look.coverage);
    ASSERT_EQ(a.viewFields.size(), b.viewFields.size());
    for (std::size_t v = 0; v < a.viewFields.size(); ++v) {
        EXPECT_EQ(a.viewFields[v].vectors, b.viewFields[v].vectors);
        // Indexed by the number of fields, so a result with fields must hold at least as many
        // mattes.
        EXPECT_EQ(a.viewMattes[v].pixels, b.viewMattes[v].pixels);
    }
}

TEST(guidesFromReference, TheResultDoesNotDependOnTheThreadCount) {
    GuidesFromReferenceOptions options = stripeOptions();
    // Without this the field lists would be empty and the per-view comparison would check nothing.
    options.keepViews = true;
    options.guideCount = 40;
    const auto views = testkit::threeStripeViews();
    setThreadCount(1);
    const ReferenceGuideResult serial = guidesFromReference(cap(), views, options);
    setThreadCount(0);
    const ReferenceGuideResult parallel = guidesFromReference(cap(), views, options);
    EXPECT_EQ(serial.viewFields.size(), 3u);
    EXPECT_EQ(serial.viewCrops.size(), 3u);
    expectSameResult(serial, parallel);
}

// A view from above with a field of its own and no photo: all hair, cheap to prepare.
ReferenceView topView() {
    ReferenceView view;
    view.camera = testkit::lookAt({0.0f, 5.0f, 0.5f}, {0.0f, 0.6f, 0.0f}, 60.0, 100, 100);
    auto field = std::make_shared<OrientationField>(zeroOrientationField(100, 100));
    // Two floats per pixel. Only the first is set, so the field points along the image's x axis
    // everywhere with length 0.8.
    for (std::size_t p = 0; p < 100 * 100; ++p)
        field->vectors[2 * p] = 0.8f;
    view.field = field;
    return view;
}

GuidesFromReferenceOptions cheapOptions() {
    GuidesFromReferenceOptions options;
    options.guideCount = 60;
    options.shellResolution = 16;
    options.maxLength = 0.3f;
    options.whiteBalance = 0;
    return options;
}

TEST(guidesFromReference, XSymmetryMirrorsTheKeptSideOnly) {
    GuidesFromReferenceOptions options = cheapOptions();
    options.symmetry = ReferenceSymmetry::x;
    const ReferenceGuideResult result = guidesFromReference(cap(), {topView()}, options);
    EXPECT_EQ(result.symmetry, ReferenceSymmetry::x);
    const std::size_t scattered = scatterReferenceRoots(cap(), 60, 1).size();
    // The typical spacing between roots: the side of a square holding one root's share of the
    // scalp area. The band around the mirror plane is measured in quarters of it.
    const float a = std::sqrt(cap().totalArea() / static_cast<float>(scattered));
    EXPECT_LT(result.roots, static_cast<int32_t>(scattered));
    int mirrors = 0;
    for (std::size_t g = 0; g < result.guides.size(); ++g) {
        const ReferenceGuide& guide = result.guides[g];
        const float x = guide.points.front().x;
        if (guide.mirrorOf < 0) {
            // Roots on the negative side are dropped except for a strip of a/4 beside the plane.
            EXPECT_GT(x, -a / 4.0f);
            const bool mirrored = g + 1 < result.guides.size() &&
                                  result.guides[g + 1].mirrorOf == static_cast<int32_t>(g);
            // A root closer to the plane than a/4 gets no copy, since its mirror would land almost
            // on top of it.
            EXPECT_EQ(mirrored, x >= a / 4.0f) << x;
            continue;
        }
        ++mirrors;
        const ReferenceGuide& source = result.guides[static_cast<std::size_t>(guide.mirrorOf)];
        const Vec3f image{-source.points.front().x, source.points.front().y,
                          source.points.front().z};
        // Reflecting a root need not land on the mesh, so the copy starts at the closest surface
        // point; 1e30 leaves the search practically unlimited.
        const SurfacePoint closest = cap().closestPoint(image, 1e30f);
        EXPECT_EQ(guide.points.front(), closest.position);
        EXPECT_EQ(guide.root, closest.location);
        // Further along, the copy is a plain reflection, without the snap to the surface that its
        // first point gets.
        EXPECT_EQ(guide.points[3].x, -source.points[3].x);
    }
    EXPECT_GT(mirrors, 0);

    // Triangles -1 and 100000 do not exist on this scalp, so two of the four roots remain. Roots
    // given by the caller are not mirrored, although x symmetry is still set.
    options.roots = {{5, 0.2f, 0.3f}, {-1, 0.0f, 0.0f}, {100000, 0.0f, 0.0f}, {700, 0.1f, 0.1f}};
    // A request for 0 points is raised to 2, the fewest that form a segment.
    options.pointsPerGuide = 0;
    const ReferenceGuideResult given = guidesFromReference(cap(), {topView()}, options);
    EXPECT_EQ(given.roots, 2);
    EXPECT_FALSE(given.guides.empty());
    for (const ReferenceGuide& guide : given.guides) {
        EXPECT_EQ(guide.mirrorOf, -1);
        EXPECT_EQ(guide.points.size(), 2u);
    }
}

TEST(guidesFromReference, AutoSymmetryFollowsTheMirrorTablesPairing) {
    GuidesFromReferenceOptions options = cheapOptions();
    options.guideCount = 10;
    struct Case {
        // Each step takes two of the 1001 vertices out of the pairing, so 50 and 51 fall on either
        // side of the 90% limit for automatic symmetry.
        int broken;
        ReferenceSymmetry expected;
    };
    // 901 of 1001 vertices paired is 90%, 899 is 89.8%.
    for (const Case c :
         {Case{50, ReferenceSymmetry::topology}, Case{51, ReferenceSymmetry::none}}) {
        const ScalpMesh scalp = testkit::brokenSphereCap(c.broken);
        EXPECT_EQ(guidesFromReference(scalp, {topView()}, options).symmetry, c.expected)
            << c.broken;
    }
    options.symmetry = ReferenceSymmetry::topology; // given explicitly, however few pairs
    EXPECT_EQ(guidesFromReference(testkit::brokenSphereCap(51), {topView()}, options).symmetry,
              ReferenceSymmetry::topology);
}

TEST(guidesFromReference, ATraceThatEndsAtOnceIsTooShort) {
    // A wall in the plane y = 0 facing +y, seen edge-on from +z: hair only above y = 0.1.
    const ScalpMesh wall(
        {{-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, {-0.5f, 0.0f, 0.5f}},
        {{0, 2, 1}, {0, 3, 2}});
    ReferenceView view;
    view.camera = testkit::flatView().camera;
    view.field = testkit::flatView().field;
    view.mask = zeroImage(100, 100, 1);
    // Rows are stored from the top, so this marks the first 40 of 100 rows as hair.
    std::fill(view.mask.pixels.begin(), view.mask.pixels.begin() + 40 * 100, 1.0f);
    GuidesFromReferenceOptions options;
    // The wall's vertices all have y = 0, so the root does too, whatever its weights, and it lies
    // below the masked hair.
    options.roots = {{0, 0.5f, 0.0f}};
    options.lift = 0.01f;
    options.step = 0.15f;
    options.maxLength = 1.0f;
    options.symmetry = ReferenceSymmetry::none;
    const ReferenceGuideResult result = guidesFromReference(wall, {view}, options);
    EXPECT_EQ(result.roots, 1);
    EXPECT_EQ(result.notSeen + result.noHair, 0);
    // The single root must end in exactly this count: it is neither unseen nor without hair, but
    // its trace is too short to become a guide.
    EXPECT_EQ(result.tooShort, 1);
    EXPECT_TRUE(result.guides.empty());
}

} // namespace
} // namespace velloran
