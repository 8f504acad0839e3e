/*
 * Checks the shaping of single strands from guides, from plain placement to length rules, distance
 * fade, normals, blended values and tubes. A test fills the guides and strands of one fixture,
 * calls bind to prepare rows, channels, binding and output buffers, sets options on the shaping
 * record, then shapes every strand in turn. That record holds plain pointers into the fixture and
 * to locals of the test, so these must stay in place until shaping is done. Results are read from
 * the flat output arrays, where strands lie one after another.
 */
#include "operators/interpolate/shapeInterpolatedStrand.h"

#include "graph/ParamSet.h"
#include "guides/Guide.h"
#include "mesh/ScalpMesh.h"
#include "operatorFixtures.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/GuideChannels.h"
#include "operators/interpolate/GuideRows.h"
#include "operators/interpolate/ShapingScratch.h"
#include "operators/interpolate/TubeFill.h"
#include "operators/interpolate/buildBinding.h"
#include "operators/interpolate/rideTube.h"
#include "strands/Ramp.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velloran {
namespace {

using optest::expectNear;

// Guides, strands and a binding by straight distance, shaped strand by strand.
struct Shaped {
    std::vector<Guide> guides;
    StrandSet strands;
    std::shared_ptr<const Binding> binding;
    GuideRows rows;
    GuideChannels channels;
    std::vector<Vec3f> out;
    std::vector<std::vector<float>> strandValues;
    std::vector<std::vector<float>> pointValues;
    std::vector<float> influence;
    StrandShaping shaping;

    // Call it after the guides and strands are complete, since buffer sizes, guide pointers and
    // root positions are all taken here. It leaves the length, limit and tube options alone, so
    // they can be set afterwards and changed between two shapings.
    void bind(long long neighbors, const ScalpMesh* scalp = nullptr, std::size_t rowLength = 8) {
        std::vector<const Guide*> usable;
        std::vector<Vec3f> guideRoots;
        for (const Guide& g : guides) {
            usable.push_back(&g);
            guideRoots.push_back(g.points[0]);
        }
        rows = prepareGuideRows(usable, rowLength, false, scalp);
        channels = guideChannels(guides, usable, rowLength);
        ParamSet params;
        params.set("neighbors", neighbors);
        BindingInputs inputs;
        std::vector<Vec3f> roots;
        std::vector<uint8_t> states;
        for (std::size_t i = 0; i < strands.strandCount(); ++i) {
            // A strand without points has no first point to read; it gets a dummy root and state
            // 0, which keeps it unbound, while the others get 2.
            const bool empty = strands.strandPointCount(i) == 0;
            roots.push_back(empty ? Vec3f{} : strands.strandPoints(i)[0]);
            states.push_back(empty ? 0 : 2);
        }
        inputs.rootPositions = std::make_shared<const std::vector<Vec3f>>(roots);
        inputs.rootStates = std::make_shared<const std::vector<uint8_t>>(states);
        inputs.guideRoots = guideRoots;
        inputs.settings = interpolateBindSettings(params, guides.size(), nullptr, false);
        binding = buildBinding(inputs);
        // Outputs start at -9, a value the tests do not expect from shaping, so an entry that was
        // never written can be told from a computed one.
        out.assign(strands.points.get().size(), Vec3f{-9, -9, -9});
        strandValues.assign(channels.strandNames.size(),
                            std::vector<float>(strands.strandCount(), -9.0f));
        pointValues.assign(channels.pointNames.size(),
                           std::vector<float>(strands.points.get().size(), -9.0f));
        influence.assign(strands.strandCount(), -9.0f);
        shaping.input = &strands;
        shaping.output = out.data();
        shaping.binding = binding.get();
        shaping.scalp = scalp;
        shaping.rows = &rows;
        shaping.channels = &channels;
        // Emptied first so that a second bind does not keep pointers to the earlier buffers; the
        // new pointers are taken only once the value arrays have their final size.
        shaping.strandChannels.clear();
        for (auto& v : strandValues)
            shaping.strandChannels.push_back(&v);
        shaping.pointChannels.clear();
        for (auto& v : pointValues)
            shaping.pointChannels.push_back(&v);
        shaping.influence = &influence;
    }

    void shapeAll() {
        // Sized by the row stride, which is known only after bind; the one scratch then serves all
        // strands in turn.
        ShapingScratch& scratch = prepareShapingScratch(rows.stride);
        for (std::size_t i = 0; i < strands.strandCount(); ++i)
            shapeInterpolatedStrand(shaping, i, scratch);
    }

    const Vec3f& point(std::size_t strand, std::size_t k) const {
        return out[strands.offsets.get()[strand] + k];
    }
};

Guide guideOf(std::vector<Vec3f> points) {
    Guide guide;
    guide.points = std::move(points);
    return guide;
}

// The strand's own direction along x is dropped and the guide is moved by the difference of the
// roots: its height 1 at the middle ends up at (5, 0, 1) and its tip at (5, 0, 2).
TEST(shapeInterpolatedStrand, PlacesTheGuideShapeAtTheRoot) {
    Shaped s;
    s.guides = {guideOf({{0, 0, 0}, {0, 0, 2}})};
    s.strands.addStrand(1, {{5, 0, 0}, {6, 0, 0}, {7, 0, 0}}, {}, {});
    s.strands.addStrand(2, {{1, 1, 1}}, {}, {});
    s.bind(1);
    s.shapeAll();
    expectNear(s.point(0, 0), {5, 0, 0}, "the root never moves");
    expectNear(s.point(0, 1), {5, 0, 1}, "halfway along the guide");
    expectNear(s.point(0, 2), {5, 0, 2}, "the guide's tip");
    expectNear(s.point(1, 0), {1, 1, 1}, "a one-point strand is copied");
    EXPECT_EQ(s.influence[0], 1.0f) << "no limit: full influence";
}

// The strand is 2 long and the guide 4, so offsets from the root grow by 4 / 2: x 6 becomes 5 + 2
// * 1 = 7 and x 7 becomes 9. A strand of length 0 offers no direction to scale.
TEST(shapeInterpolatedStrand, TakeLengthScalesTheStrandsOwnShape) {
    Shaped s;
    s.guides = {guideOf({{0, 0, 0}, {0, 0, 4}})};
    s.strands.addStrand(1, {{5, 0, 0}, {6, 0, 0}, {7, 0, 0}}, {}, {});
    s.strands.addStrand(2, {{3, 3, 3}, {3, 3, 3}}, {}, {});
    s.bind(1);
    s.shaping.takeLength = true;
    s.shapeAll();
    expectNear(s.point(0, 1), {7, 0, 0}, "its direction, the guide's length");
    expectNear(s.point(0, 2), {9, 0, 0}, "no cap");
    expectNear(s.point(1, 1), {3, 3, 3}, "a zero-length strand is copied");
}

TEST(shapeInterpolatedStrand, PreserveLengthScalesTheBlendAtMostTwice) {
    // Two guides, one bent back on itself: the blend is shorter than their mean length.
    Shaped s;
    // Both guide roots are 1 away from the strand's, so the weights are equal. The tip blends
    // heights 1 and 0 into 0.5, while the guides' lengths 1 and 2 average 1.5, which leaves the
    // blend something to grow by.
    s.guides = {guideOf({{0, 0, 0}, {0, 0, 1}}), guideOf({{2, 0, 0}, {2, 0, 1}, {2, 0, 0}})};
    s.strands.addStrand(1, {{1, 0, 0}, {1, 0, 0.5f}, {1, 0, 1}}, {}, {});
    s.bind(2);
    s.shapeAll();
    // Copied by value, because the second shaping overwrites the same output.
    const float blended = s.point(0, 2).z;
    s.shaping.preserveLength = true;
    s.shapeAll();
    EXPECT_GT(s.point(0, 2).z, blended);
    EXPECT_LE(s.point(0, 2).z, 2.0f * blended + 1e-5f);
}

TEST(shapeInterpolatedStrand, FadesByTheInfluenceWithinTheLimit) {
    Shaped s;
    s.guides = {guideOf({{0, 0, 0}, {0, 0, 2}})};
    // Roots 0.96 and 2 limit distances away (limit 1), and one on the guide.
    s.strands.addStrand(1, {{0.96f, 0, 0}, {0.96f, 1, 0}}, {}, {});
    s.strands.addStrand(2, {{2, 0, 0}, {2, 1, 0}}, {}, {});
    s.bind(1);
    // The shaping record keeps only the address, so the ramp must live until shapeAll has run.
    const Ramp falloff(1.0f);
    s.shaping.limitDistance = 1.0f;
    s.shaping.falloff = &falloff;
    s.shapeAll();
    // From 0.95 to 1 of the limit the influence drops linearly: (1 - 0.96) / 0.05 = 0.8.
    EXPECT_NEAR(s.influence[0], 0.8f, 1e-5f) << "the last twentieth fades to 0";
    EXPECT_EQ(s.influence[1], 0.0f);
    expectNear(s.point(1, 1), {2, 1, 0}, "outside the limit the strand keeps its shape");
    // Point 1 blends the guide tip (0.96, 0, 2) and the strand's own point 0.8 : 0.2.
    expectNear(s.point(0, 1), {0.96f, 0.2f, 1.6f}, "blended by the influence");
}

TEST(shapeInterpolatedStrand, TurnsTheGuideOntoTheStrandsRootNormal) {
    // Triangle 0 faces +z, triangle 1 faces -z; a guide up from the first, a strand on the
    // second gets it turned half round (not mirrored).
    const ScalpMesh scalp({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {5, 1, 0}, {6, 0, 0}},
                          {{0, 1, 2}, {3, 4, 5}});
    Shaped s;
    // Up, then along x, then along y: a right-handed turn that a mirror would make left-handed.
    s.guides = {
        guideOf({{0.25f, 0.25f, 0}, {0.25f, 0.25f, 1}, {1.25f, 0.25f, 1}, {1.25f, 1.25f, 1}})};
    s.guides[0].root = {0, 0.25f, 0.25f};
    s.strands.addStrand(
        1, {{5.25f, 0.25f, 0}, {5.25f, 0.25f, -1}, {5.25f, 0.25f, -2}, {5.25f, 0.25f, -3}}, {},
        {1, 0.25f, 0.25f});
    // Seven samples, so the corners are samples.
    s.bind(1, &scalp, 7);
    // Guards the setup: the corner order of triangle 1 has to give a normal along -z, or the turn
    // under test would not happen.
    ASSERT_NEAR(scalp.normalAt({1, 0.25f, 0.25f}).z, -1.0f, 1e-6f);
    s.shapeAll();
    // The guide is 3 long, so its 7 samples lie 0.5 apart and its corners are samples 2 and 4. The
    // strand's four points fall at thirds of the length, right on them, and the differences are
    // whole unit segments.
    const Vec3f a = s.point(0, 1) - s.point(0, 0);
    const Vec3f b = s.point(0, 2) - s.point(0, 1);
    const Vec3f c = s.point(0, 3) - s.point(0, 2);
    EXPECT_NEAR(a.z, -1.0f, 1e-4f) << "up along the strand's normal";
    // The guide's segments z, x, y have triple product +1. A rotation keeps that sign, whereas
    // flipping z alone would also pass the check above but give -1 here.
    EXPECT_NEAR(dot(a, cross(b, c)), 1.0f, 1e-3f) << "turned, not mirrored";
}

TEST(shapeInterpolatedStrand, BlendsGuideValuesByWeightAndAlongTheStrand) {
    Shaped s;
    s.guides = {guideOf({{0, 0, 0}, {0, 0, 1}}), guideOf({{1, 0, 0}, {1, 0, 1}})};
    s.guides[0].attributes = {{"thick", 1.0f}};
    s.guides[1].attributes = {{"thick", 3.0f}};
    s.guides[0].pointAttributes = {{"bend", {0.0f, 2.0f}}};
    s.guides[1].pointAttributes = {{"bend", {0.0f, 2.0f}}};
    s.strands.addStrand(1, {{0.5f, 0, 0}, {0.5f, 0, 1}, {0.5f, 0, 2}}, {}, {});
    // Has no points, so bind marks it unbound and its value must still be the -9 of the buffer.
    s.strands.addStrand(2, {}, {}, {});
    s.bind(2);
    s.shapeAll();
    EXPECT_NEAR(s.strandValues[0][0], 2.0f, 1e-4f) << "equal weights midway";
    EXPECT_NEAR(s.pointValues[0][0], 0.0f, 1e-5f);
    // The guides run from 0 to 2 in two values, so the middle strand point reads 1 although no
    // guide stores it.
    EXPECT_NEAR(s.pointValues[0][1], 1.0f, 1e-5f) << "halfway along the strand";
    EXPECT_NEAR(s.pointValues[0][2], 2.0f, 1e-5f);
    EXPECT_EQ(s.strandValues[0][1], -9.0f) << "an unbound strand is written nothing";
}

} // namespace
} // namespace velloran

namespace velloran {
namespace {

TEST(shapeInterpolatedStrand, RidesItsTubeAndLeansTowardTheNearOne) {
    Shaped s;
    s.guides = {guideOf({{0, 0, 0}, {0, 0, 2}})};
    // Three identical strands, so any difference in the result comes from the tube entries: the
    // first lies in tube 0, the others are only near it, with weights 0.5 and 1.
    for (uint64_t i = 0; i < 3; ++i)
        s.strands.addStrand(i, {{0.1f, 0, 0}, {0.1f, 0, 1}, {0.1f, 0, 2}}, {}, {});
    s.bind(1);
    // A tube leaning off toward +x.
    const std::vector<Vec3f> centre = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}};
    TubeFill fill;
    fill.tubes = {GuideTube(centre.data(), centre.size(), {0, 1, 0}, TubeSpec{}, 1.0f)};
    fill.inside = {0, -1, -1};
    fill.insideUv = {{1, 0}, {}, {}};
    fill.near = {-1, 0, 0};
    fill.nearUv = {{}, {1, 0}, {1, 0}};
    fill.nearWeight = {0.0f, 0.5f, 1.0f};
    s.shaping.tubes = &fill;
    const Ramp falloff(1.0f);
    // Below the roots' distance of 0.1 from the guide, so without a tube each strand would have
    // influence 0 and keep its shape.
    s.shaping.limitDistance = 0.05f;
    s.shaping.falloff = &falloff;
    s.shapeAll();

    std::vector<Vec3f> ride(3);
    // The expected path uses the same coordinates (1, 0) as the fill entries, and the strands'
    // common root.
    rideTube(fill.tubes[0], 1, 0, {0.1f, 0, 0}, ride.data(), 3);
    EXPECT_EQ(s.influence[0], 1.0f) << "in a tube the distance limit does not apply";
    EXPECT_EQ(s.influence[1], 0.0f);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        expectNear(s.point(0, k), ride[k], "rides the tube it lies in");
        // Beyond the limit the blend is the strand itself, then leans toward the ride.
        expectNear(s.point(1, k), 0.5f * (ride[k] + Vec3f{0.1f, 0, float(k)}), "half way");
        // Weight 1 gives the same path as lying inside, so the shape does not jump where a root
        // crosses the tube's outline.
        expectNear(s.point(2, k), ride[k], "fully at the outline");
    }
}

} // namespace
} // namespace velloran
