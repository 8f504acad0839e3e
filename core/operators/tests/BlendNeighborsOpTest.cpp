/*
 * Checks the neighbour search by itself first, then the operator that blends each strand toward
 * its neighbours' shapes. The search returns a state with one run of neighbours and weights per
 * strand. The operator keeps that state and hands it out through blendNeighborsCachedState only
 * for the strand set it is tied to, which is why several tests look it up with one set and then
 * another. The last test does so from a second thread during evaluations.
 */
#include "operators/BlendNeighborsOp.h"

#include "deformFixtures.h"
#include "graph/GraphInputs.h"
#include "guides/PartLines.h"
#include "guides/PartSet.h"
#include "mesh/ScalpMesh.h"
#include "mesh/tests/cageFixtures.h"
#include "operatorFixtures.h"
#include "operators/BlendNeighborsSearch.h"
#include "strands/Polyline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace velloran {
namespace {

using optest::makeOperator;

// Strands of `points` points rooted at these positions (no scalp root), each rising along +z
// with a lean of its own along x.
std::shared_ptr<StrandSet> strandsAt(const std::vector<Vec3f>& roots, int points = 4) {
    // Ids start at 1 but strand indices at 0. The lean per point is 0.05 times the id, so strand 0
    // leans by 0.05 a point and strand 1 by 0.1.
    auto strands = std::make_shared<StrandSet>();
    uint64_t id = 1;
    for (const Vec3f& root : roots) {
        std::vector<Vec3f> p;
        for (int k = 0; k < points; ++k)
            p.push_back(root + Vec3f{0.05f * static_cast<float>(id * k), 0.0f, 0.2f * k});
        strands->addStrand(id++, p, {}, {});
    }
    return strands;
}

// Strand s owns the entries from offsets[s] up to, not including, offsets[s + 1], so a state has
// one more offset than strands.
std::vector<uint32_t> neighboursOf(const BlendNeighborsState& state, uint32_t s) {
    return {state.neighbours.begin() + state.offsets[s],
            state.neighbours.begin() + state.offsets[s + 1]};
}

TEST(BlendNeighborsSearch, HeldStrandsAloneAreNeighboursAndNeverOfThemselves) {
    auto strands = strandsAt({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0.4f, 0, 0}, {1.5f, 0, 0}});
    // Strands 0 to 2 are held; a channel value of 0 or NaN both count as not held.
    strands->addStrandChannel("_preview", 1.0f) = {1.0f, 1.0f, 1.0f, 0.0f,
                                                   std::numeric_limits<float>::quiet_NaN()};
    const BlendNeighborsState state = findBlendNeighbors(*strands, nullptr, nullptr, nullptr, 4);
    ASSERT_EQ(state.offsets.size(), 6u);
    for (uint32_t s = 0; s < 5; ++s) {
        const std::vector<uint32_t> mine = neighboursOf(state, s);
        // Four neighbours are asked for but only three strands can serve: a held one finds the
        // other two, the rest find all three.
        EXPECT_EQ(mine.size(), s < 3 ? 2u : 3u) << s;
        float sum = 0.0f;
        for (uint32_t e = state.offsets[s]; e < state.offsets[s + 1]; ++e)
            sum += state.weights[e];
        EXPECT_NEAR(sum, 1.0f, 1e-6f) << s;
        for (const uint32_t n : mine) {
            EXPECT_NE(n, s);
            EXPECT_LT(n, 3u) << "only held strands are neighbours";
        }
    }
    EXPECT_EQ(neighboursOf(state, 3), (std::vector<uint32_t>{0, 1, 2})) << "nearest first";
}

TEST(BlendNeighborsSearch, WeighsByInverseDistanceAndKeepsNaNRegionsApart) {
    const auto strands = strandsAt({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    const BlendNeighborsState state = findBlendNeighbors(*strands, nullptr, nullptr, nullptr, 2);
    ASSERT_EQ(neighboursOf(state, 0), (std::vector<uint32_t>{1, 2}));
    // Strands 0 and 1 share a root, and their zero distance counts as 1e-6 to keep the inverse
    // finite. Strand 2 is 1 away and weighs 1, so the shares are 1000000 / 1000001 and 1 /
    // 1000001.
    const float unnormalised = 1.0f / 1e-6f;
    EXPECT_FLOAT_EQ(state.weights[state.offsets[0]], unnormalised / (unnormalised + 1.0f));
    EXPECT_FLOAT_EQ(state.weights[state.offsets[0] + 1], 1.0f / (unnormalised + 1.0f));

    // A NaN region matches no other, so strand 2 neither gets neighbours nor becomes one.
    const std::vector<float> regions = {1.0f, 1.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f};
    const BlendNeighborsState split = findBlendNeighbors(*strands, nullptr, nullptr, &regions, 4);
    EXPECT_TRUE(neighboursOf(split, 2).empty());
    for (const uint32_t s : {0u, 1u, 3u})
        for (const uint32_t n : neighboursOf(split, s))
            EXPECT_NE(n, 2u) << s;
}

TEST(BlendNeighborsSearch, NeverPairsStrandsAcrossAPartLine) {
    const auto scalp = std::make_shared<const ScalpMesh>(testkit::quadGrid(20, 20, false));
    PartSet parts;
    PartSet::Part part{"middle", {}};
    // The triangle index is 2 * (row * 20 + column), so the line follows column 10 from row 2
    // (triangle 100) to row 18 (triangle 740).
    for (int j = 2; j <= 18; ++j)
        part.points.push_back(StrandRoot{2 * (j * 20 + 10), 0.0f, 0.0f});
    parts.parts.push_back(part);
    const PartLines lines(parts, *scalp);
    // Left of the line at 9.9, right at 10.1 (nearest), farther left at 9.0; past the line's
    // end at y = 1 both sides pair up.
    const auto strands = strandsAt(
        {{9.9f, 10, 0}, {10.1f, 10, 0}, {9.0f, 10, 0}, {9.9f, 0.5f, 0}, {10.1f, 0.5f, 0}});
    // Only one neighbour is asked for, so strand 0 has to pass over the strand 0.2 away across the
    // line and take the one 0.9 away on its own side.
    const BlendNeighborsState state = findBlendNeighbors(*strands, scalp.get(), &lines, nullptr, 1);
    EXPECT_EQ(neighboursOf(state, 0), (std::vector<uint32_t>{2}));
    EXPECT_EQ(neighboursOf(state, 3), (std::vector<uint32_t>{4}));
    const BlendNeighborsState free = findBlendNeighbors(*strands, scalp.get(), nullptr, nullptr, 1);
    EXPECT_EQ(neighboursOf(free, 0), (std::vector<uint32_t>{1}));
}

std::shared_ptr<const StrandSet> blend(Operator& op, std::shared_ptr<const StrandSet> input) {
    return optest::evaluateOn(op, std::move(input));
}

TEST(BlendNeighborsOp, PassesThroughWithNothingToDo) {
    const auto input = strandsAt({{0, 0, 0}, {1, 0, 0}});
    std::shared_ptr<const BlendNeighborsState> state;
    auto still = makeOperator("BlendNeighbors", {{"strength", 0.0}});
    EXPECT_EQ(blend(*still, input), input);
    EXPECT_FALSE(blendNeighborsCachedState(*still, input, state)) << "no state for strength 0";

    const auto one = strandsAt({{0, 0, 0}});
    auto single = makeOperator("BlendNeighbors");
    EXPECT_EQ(blend(*single, one), one);
    // A lone strand comes back as it is, yet a state is stored for it, with an empty run.
    ASSERT_TRUE(blendNeighborsCachedState(*single, one, state));
    EXPECT_EQ(state->offsets, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(state->rootNormals, std::vector<Vec3f>(1));
    EXPECT_EQ(
        optest::thrownMessage([] { optest::evaluateOn(*makeOperator("BlendNeighbors"), nullptr); }),
        "BlendNeighbors: strands input not connected");
}

TEST(BlendNeighborsOp, PullsTowardTheMeanShapeKeepingLengthWhenAsked) {
    const auto input = strandsAt({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 6);
    auto op = makeOperator("BlendNeighbors", {{"neighbors", 2LL}, {"preserveLength", false}});
    const auto out = blend(*op, input);
    // Without a scalp offsets average as they are: strand 1 takes the mean of 0's and 2's.
    const Vec3f* p = out->strandPoints(1);
    for (uint64_t k = 1; k < 6; ++k) {
        // Strands 0 and 2 are both 1 away from strand 1, so inverse distance gives each a weight
        // of 0.5.
        const Vec3f mean = ((input->strandPoints(0)[k] - input->strandPoints(0)[0]) +
                            (input->strandPoints(2)[k] - input->strandPoints(2)[0])) *
                           0.5f;
        EXPECT_LT(length(p[k] - p[0] - mean), 1e-5f) << k;
    }
    EXPECT_EQ(p[0], input->strandPoints(1)[0]);

    auto keeping = makeOperator("BlendNeighbors", {{"neighbors", 1LL}});
    const auto kept = blend(*keeping, input);
    for (uint64_t s = 0; s < 3; ++s)
        EXPECT_NEAR(polylineLength(kept->strandPoints(s), 6),
                    polylineLength(input->strandPoints(s), 6),
                    1e-6f * polylineLength(input->strandPoints(s), 6))
            << s;
    std::shared_ptr<const BlendNeighborsState> state;
    EXPECT_TRUE(blendNeighborsCachedState(*keeping, kept, state));
    // This copy equals kept in content but is another object. After afterAffect the state answers
    // for the copy and no longer for kept, so equal content is not enough for a match.
    const auto blended = std::make_shared<const StrandSet>(*kept);
    keeping->afterAffect(kept, blended);
    EXPECT_TRUE(blendNeighborsCachedState(*keeping, blended, state));
    EXPECT_FALSE(blendNeighborsCachedState(*keeping, kept, state));
}

TEST(BlendNeighborsOp, TurnsNeighbourOffsetsIntoTheStrandsRootFrame) {
    // Two facing sheets: the upper one's normal points down, so its offsets turn half a revolution.
    const auto scalp = std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {3, 4, 5}});
    // Triangle 0 winds to a normal along +z, triangle 1 to one along -z. The second strand thus
    // extends 0.3 along its own normal, which is +0.3 in z in the first strand's frame; left
    // unturned it would be -0.3.
    auto strands = std::make_shared<StrandSet>();
    strands->addStrand(1, {{0.2f, 0.2f, 0}, {0.2f, 0.2f, 0.1f}}, {}, StrandRoot{0, 0.2f, 0.2f});
    strands->addStrand(2, {{0.2f, 0.2f, 1}, {0.2f, 0.2f, 0.7f}}, {}, StrandRoot{1, 0.2f, 0.2f});
    optest::ScalpContext context(scalp);
    auto op = makeOperator("BlendNeighbors", {{"neighbors", 1LL}, {"preserveLength", false}});
    const auto out = optest::evaluateOn(*op, strands, &context.context);
    const Vec3f offset = out->strandPoints(0)[1] - out->strandPoints(0)[0];
    EXPECT_NEAR(offset.z, 0.3f, 1e-5f) << "the neighbour's downward 0.3 turned upward";
}

TEST(ConcurrentBlendNeighbors, PlannerReadsTheStateWhileEvaluationsStoreIt) {
    const auto input = strandsAt({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    auto op = makeOperator("BlendNeighbors");
    std::atomic<bool> done{false};
    std::atomic<int> found{0};
    std::thread planner([&] {
        // This set is never evaluated, so each lookup with it has to miss, whatever state is being
        // stored at that moment.
        const auto other = strandsAt({{0, 0, 0}});
        while (!done.load()) {
            std::shared_ptr<const BlendNeighborsState> state;
            if (blendNeighborsCachedState(*op, other, state))
                found.fetch_add(1);
        }
    });
    // Keep the checks in this loop to EXPECT: an ASSERT would return with the thread still
    // joinable, and its destructor would then terminate the program.
    for (int i = 0; i < 50; ++i) {
        const auto out = blend(*op, input);
        std::shared_ptr<const BlendNeighborsState> state;
        EXPECT_TRUE(blendNeighborsCachedState(*op, out, state));
        EXPECT_EQ(state->offsets.size(), 5u);
    }
    // This has to come before join, or the planner would never leave its loop.
    done.store(true);
    planner.join();
    EXPECT_EQ(found.load(), 0) << "other strands never match";
}

} // namespace
} // namespace velloran
