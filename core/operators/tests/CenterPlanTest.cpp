/*
 * Checks how clump centres are chosen among strand roots: how many, how far apart, and which
 * strands may become one. Each plan comes from planOf(), which fixes the last arguments of
 * planCenters(), so that a test varies only strands, scalp, count, size or weight. Expected
 * spacings are worked out by hand from area and count, centre counts are held to a tolerance, and
 * plans made with different thread counts must agree exactly.
 */
#include "operators/clump/CenterPlan.h"
#include "clumpFixtures.h"
#include "graph/ParamSet.h"
#include "graph/ScalarField.h"
#include "mesh/PointIndex.h"
#include "operatorFixtures.h"
#include "operators/clump/CenterWeight.h"
#include "operators/quantizeRelative.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

// A 20 x 20 scalp of area 300, so that count 300 asks for a spacing of exactly 1.
struct PlanFixture {
    // Each square has an area of 0.75, and 400 of them make 300. With count 300 that leaves an
    // area of 1 per centre, hence a spacing of sqrt(300 / 300) = 1.
    std::shared_ptr<const ScalpMesh> scalp = optest::flatSquaresScalp(20, std::sqrt(0.75f));
    std::shared_ptr<const StrandSet> strands = optest::scalpStrands(*scalp, 4, 3);
};

// The fixed 7 and 1.0 return further down: passes() has to be asked with the same 7 to agree with
// the plan, and quantizeRelative() with the same 1.0 to give the same spacing.
std::shared_ptr<const CenterPlan> planOf(const StrandSet& strands, const ScalpMesh* scalp,
                                         int64_t count, float size = 0.0f,
                                         const CenterWeight& weight = {}) {
    return planCenters(strands, scalp, count, size, weight, 7, 1.0);
}

// Lengths grow by the square root of the wanted area factor: for 1.04 each point moves out by
// about 1.0198. The triangles refer to points by index and can be kept.
std::shared_ptr<const ScalpMesh> scaledScalp(const ScalpMesh& scalp, float areaFactor) {
    std::vector<Vec3f> points = scalp.points();
    for (Vec3f& p : points)
        p *= std::sqrt(areaFactor);
    return std::make_shared<const ScalpMesh>(std::move(points), scalp.triangles());
}

TEST(CenterPlan, SpreadsAboutCountCentresEvenlyOverTheScalp) {
    PlanFixture f;
    const auto plan = planOf(*f.strands, f.scalp.get(), 300);
    EXPECT_EQ(plan->spacing, 1.0f);
    // The count is a target, not a promise: 255 and 345 are 15 percent either side of 300.
    EXPECT_GT(plan->centers.size(), 255u);
    EXPECT_LT(plan->centers.size(), 345u);
    EXPECT_TRUE(plan->complete);
    ASSERT_EQ(plan->ids.size(), plan->centers.size());
    ASSERT_EQ(plan->offsets.size(), plan->centers.size());
    for (std::size_t c = 0; c < plan->centers.size(); ++c) {
        EXPECT_EQ(plan->ids[c], f.strands->ids.get()[plan->centers[c]]);
        EXPECT_EQ(plan->positions[c], f.strands->strandPoints(plan->centers[c])[0]);
        EXPECT_LE(length(plan->offsets[c]), 1.0f + 1e-5f);
        EXPECT_NEAR(plan->offsets[c].z, 0.0f, 1e-6f) << "in the flat scalp's plane";
        // Looks at each pair once. Centres may come closer than the spacing but not under 0.7 of
        // it; the factor 0.9999 leaves room for float rounding.
        for (std::size_t d = 0; d < c; ++d)
            EXPECT_GE(length(plan->positions[c] - plan->positions[d]), 0.9999f * 0.7f)
                << "centres " << d << " and " << c;
    }
    EXPECT_EQ(plan->allowed.size(), f.strands->strandCount());
}

// Spacing goes with the square root of the area, so 1.005 would give about 1.0025 and is still
// held at exactly 1, while 1.04 gives about 1.02 and moves on. Small changes to a scalp thus don't
// reshuffle the centres.
TEST(CenterPlan, KeepsItsSpacingWhenTheScalpAreaChangesByLessThanAboutOnePercent) {
    PlanFixture f;
    struct Case {
        float areaFactor;
        bool sameSpacing;
    };
    const Case cases[] = {{1.005f, true}, {0.995f, true}, {1.04f, false}};
    for (const Case& c : cases) {
        const auto scaled = scaledScalp(*f.scalp, c.areaFactor);
        EXPECT_EQ(planOf(*f.strands, scaled.get(), 300)->spacing == 1.0f, c.sameSpacing)
            << "area x " << c.areaFactor;
    }
}

// A resolved centerWeight and the weight made of it.
struct Weight {
    // Must stay declared before `weight`: members are initialised in the order of declaration, and
    // the weight is made from this field.
    ScalarField field;
    CenterWeight weight;

    explicit Weight(const ParamSet& params)
        : field(params, "centerWeight", nullptr, nullptr), weight(centerWeight(field)) {}
    // A copy's weight would still be the one made from the first object's field, so copying is
    // ruled out.
    Weight(const Weight&) = delete;
};

TEST(CenterPlan, LetsOnlyStrandsThatPassTheCentreWeightBeCentres) {
    PlanFixture f;
    ParamSet none;
    none.set("centerWeight", 0.0);
    const Weight noWeight(none);
    EXPECT_TRUE(planOf(*f.strands, f.scalp.get(), 300, 0.0f, noWeight.weight)->centers.empty());

    ParamSet all;
    all.set("centerWeight", 1.0);
    const Weight fullWeight(all);
    const auto weighted = planOf(*f.strands, f.scalp.get(), 300, 0.0f, fullWeight.weight);
    // A weight of 1 everywhere must change nothing: the same strands are chosen as with no weight
    // at all, and the plan still counts as complete.
    EXPECT_EQ(weighted->centers, planOf(*f.strands, f.scalp.get(), 300)->centers);
    EXPECT_TRUE(weighted->complete);

    ParamSet varying;
    varying.set("centerWeight", 1.0);
    varying.setField("centerWeight", std::make_shared<optest::IndexField>(6400.0f, false, true));
    const Weight varyingWeight(varying);
    const auto some = planOf(*f.strands, f.scalp.get(), 300, 0.0f, varyingWeight.weight);
    // A plan stops being complete once the weight holds some strands back. The bounds on `allowed`
    // make sure that the field really splits the strands, with more than half passing.
    EXPECT_FALSE(some->complete);
    EXPECT_FALSE(some->centers.empty());
    EXPECT_LT(some->allowed.size(), f.strands->strandCount());
    EXPECT_GT(some->allowed.size(), f.strands->strandCount() / 2);
    for (const uint64_t strand : some->allowed)
        EXPECT_TRUE(varyingWeight.weight.passes(*f.strands, strand, 7)) << "strand " << strand;
    for (const uint64_t strand : some->centers)
        EXPECT_TRUE(std::find(some->allowed.begin(), some->allowed.end(), strand) !=
                    some->allowed.end());
}

TEST(CenterPlan, WithoutAScalpTakesTheDensityOfTheRootsThemselves) {
    PlanFixture f;
    const auto onScalp = planOf(*f.strands, f.scalp.get(), 300);
    const auto offScalp = planOf(*f.strands, nullptr, 300);
    // No weight holds any strand back here, so it is the absent scalp that makes the plan
    // incomplete.
    EXPECT_FALSE(offScalp->complete);
    // About 4.98 candidates per spacing squared either way, so about as many centres.
    const auto on = static_cast<double>(onScalp->centers.size());
    EXPECT_NEAR(static_cast<double>(offScalp->centers.size()), on, 0.15 * on);
    EXPECT_NEAR(offScalp->spacing, onScalp->spacing, 0.03f) << "from the roots' box";
}

TEST(CenterPlan, TakesASquarePatchOfRootsForASquareNotAStrip) {
    // Roots on an exact grid: the box's two largest extents are equal.
    auto strands = std::make_shared<StrandSet>();
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 40; ++i)
            strands->addStrand(static_cast<uint64_t>(40 * j + i),
                               optest::straightUp({0.25f * i, 0.25f * j, 0.0f}, 2, 0.1f), {}, {});
    // 40 roots at steps of 0.25 span 39 steps, which is 9.75. The expected spacing before rounding
    // is sqrt(9.75 x 9.75 / 50), about 1.379. Multiples of 0.25 are exact in float, so both sides
    // of the box are truly equal.
    const float extent = 0.25f * 39;
    const auto plan = planOf(*strands, nullptr, 50);
    EXPECT_EQ(plan->spacing, quantizeRelative(std::sqrt(extent * extent / 50.0f), 1.0));
}

// Over 10,000 strands, so that the roots are read in several blocks and joined, each at 1, 2 and
// 8 threads: the eligible strands in strand order, and the index over exactly their roots.
TEST(CenterPlan, JoinsTheEligibleStrandsInStrandOrderAtAnyThreadCount) {
    const auto scalp = optest::flatSquaresScalp(32, 0.5f);
    const std::shared_ptr<const StrandSet> everyOne = optest::scalpStrands(*scalp, 5, 3);
    // Every seventh strand of one point and every eleventh out of the preview.
    auto some = std::make_shared<StrandSet>();
    for (uint64_t i = 0; i < everyOne->strandCount(); ++i) {
        const Vec3f* p = everyOne->strandPoints(i);
        // The range from p to p + 1 or p + 3 copies the root alone or all three points. Ids and
        // roots come from the full set, so only the number of points differs.
        some->addStrand(everyOne->ids.get()[i], std::vector<Vec3f>(p, p + (i % 7 == 0 ? 1 : 3)), {},
                        everyOne->roots.get()[i]);
    }
    std::vector<float>& preview = some->addStrandChannel("_preview", 1.0f);
    for (uint64_t i = 0; i < some->strandCount(); i += 11)
        preview[i] = 0.25f;
    const std::shared_ptr<const StrandSet> sets[] = {everyOne, some};
    for (const auto& strands : sets) {
        std::vector<uint64_t> eligible;
        // Works out the expected list apart from the planner: strand 7 has a single point, strand
        // 11 is out of the preview, 77 is both, and 8 stays. In the full set every strand
        // qualifies.
        for (uint64_t i = 0; i < strands->strandCount(); ++i)
            if (strands->strandPointCount(i) >= 2 && (strands == everyOne || i % 11 != 0))
                eligible.push_back(i);
        ASSERT_GT(strands->strandCount(), 2u * 4096u);
        std::shared_ptr<const CenterPlan> first;
        for (const std::size_t threads : {1, 2, 8}) {
            const optest::ThreadCountScope scope(threads);
            const auto plan = planOf(*strands, scalp.get(), 300);
            EXPECT_EQ(plan->allowed, eligible) << threads << " threads";
            ASSERT_EQ(plan->allowedIndex->size(), eligible.size());
            for (std::size_t at = 0; at < eligible.size(); at += 97) {
                // The index knows nothing of strand numbers: order() leads from a tree position to
                // a place in the eligible list, and only that list gives the strand. Every 97th
                // position is sampled.
                const uint64_t strand = eligible[plan->allowedIndex->order()[at]];
                EXPECT_EQ(plan->allowedIndex->point(at), strands->strandPoints(strand)[0])
                    << "tree position " << at << " at " << threads << " threads";
            }
            // The plan made with one thread becomes the reference for this set, and those with 2
            // and 8 threads must equal it exactly, not just within a tolerance.
            if (!first) {
                first = plan;
                EXPECT_GT(plan->centers.size(), 100u);
                continue;
            }
            EXPECT_EQ(plan->centers, first->centers) << threads << " threads";
            EXPECT_EQ(plan->positions, first->positions) << threads << " threads";
        }
    }
}

TEST(CenterPlan, IsEmptyWithoutStrandsClumpsOrEligibleStrands) {
    PlanFixture f;
    auto onePoint = std::make_shared<StrandSet>();
    for (int i = 0; i < 50; ++i)
        onePoint->addStrand(i, {{static_cast<float>(i), 0.0f, 0.0f}}, {}, {});
    // Works on a copy, so the fixture's own strands stay visible for the other cases. The
    // channel's fill value of 0.25 takes every strand out at once.
    auto hidden = std::make_shared<StrandSet>(*f.strands);
    hidden->addStrandChannel("_preview", 0.25f);
    struct Case {
        std::string what;
        std::shared_ptr<const StrandSet> strands;
        int64_t count;
        float size;
    };
    // Every case is planned with the scalp present, so an empty result comes from the strands, the
    // count or the size. An empty plan is still an object that can be read, not a null pointer.
    const Case cases[] = {
        {"no strands", std::make_shared<StrandSet>(), 300, 0.0f},
        {"count and size 0", f.strands, 0, 0.0f},
        {"size NaN", f.strands, 0, std::nanf("")},
        {"strands of one point", onePoint, 300, 0.0f},
        {"strands out of the preview", hidden, 300, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(planOf(*c.strands, f.scalp.get(), c.count, c.size)->centers.empty()) << c.what;
    // With count 0 the size alone sets the spacing. NaN ends as 0 and doesn't spread into the
    // plan, while 2.5 comes back exactly, without the rounding applied to a spacing derived from a
    // count.
    EXPECT_EQ(planOf(*f.strands, f.scalp.get(), 0, std::nanf(""))->spacing, 0.0f);
    EXPECT_EQ(planOf(*f.strands, f.scalp.get(), 0, 2.5f)->spacing, 2.5f) << "size as given";
}

} // namespace
} // namespace velloran
