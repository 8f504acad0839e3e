/*
 * Runs the Tie operator on small generated strand sets and checks the re-laid points together with
 * the "tail" point channel it writes. The input mostly comes from hangingStrands and goes through
 * tied, which builds a new operator and scalp context on each call, so two runs share no operator
 * state and can be compared by value. The checks cover what has to survive a tie (roots, point
 * counts, segment lengths), how a second tie continues from the first one's tail, and how limits
 * and broken numbers are handled. The last test calls the bundle's profile and polyline helpers
 * directly.
 */
#include "operators/TieOp.h"

#include "deformFixtures.h"
#include "mesh/ScalpMesh.h"
#include "mesh/tests/collisionMeshes.h"
#include "operatorFixtures.h"
#include "operators/tie/TieBundle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace velloran {
namespace {

using optest::makeOperator;

// Strands of 20 points 0.1 apart hanging from roots on a ring of radius 1 in y = 0 around the
// origin, plus one from the origin itself (the first strand).
std::shared_ptr<StrandSet> hangingStrands(int around) {
    // Gives around + 1 strands with ids counting up from 1. Each point also drifts 0.01 in x, so a
    // segment is about 0.1005 long and a tip lies 1.9 below and 0.19 beside its root.
    auto strands = std::make_shared<StrandSet>();
    std::vector<Vec3f> roots = {{0, 0, 0}};
    for (int i = 0; i < around; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(around);
        roots.push_back({std::cos(a), 0.0f, std::sin(a)});
    }
    uint64_t id = 1;
    for (const Vec3f& root : roots) {
        std::vector<Vec3f> points;
        for (int k = 0; k < 20; ++k)
            points.push_back(root + Vec3f{0.01f * static_cast<float>(k), -0.1f * k, 0.0f});
        strands->addStrand(id++, points, {}, {});
    }
    return strands;
}

// A null scalp is a valid argument and means tying without a surface to avoid. The context is a
// local that outlives the evaluation, which only gets a pointer to it.
std::shared_ptr<const StrandSet> tied(const std::vector<optest::Setting>& settings,
                                      std::shared_ptr<const StrandSet> input,
                                      std::shared_ptr<const ScalpMesh> scalp = nullptr) {
    optest::ScalpContext context(std::move(scalp));
    return optest::evaluateOn(*makeOperator("Tie", settings), std::move(input), &context.context);
}

// Measures to the points and not to the segments between them, so a strand running exactly through
// the target can still report about half a segment, 0.05 for hangingStrands. A limit tighter than
// that would fail on a correct tie. A strand without points gives infinity.
float closestApproach(const StrandSet& strands, uint64_t s, const Vec3f& to) {
    float best = std::numeric_limits<float>::infinity();
    for (uint64_t k = 0; k < strands.strandPointCount(s); ++k)
        best = std::min(best, length(strands.strandPoints(s)[k] - to));
    return best;
}

// About halfway down the hanging strands, which leaves points both above and below the knot.
const std::vector<optest::Setting> belowTheRoots = {{"center", Vec3f{0, -1, 0}}};

TEST(TieOp, KeepsEverySegmentAndPointCount) {
    const auto input = hangingStrands(8);
    const auto sphere = collisiontest::makeSphere(1.0f, 40, 40, Vec3f{0, 0.5f, 0});
    for (const auto& scalp : {std::shared_ptr<const ScalpMesh>{}, sphere}) {
        const auto out = tied({{"center", Vec3f{0, -1, 0}}, {"twist", 0.3}}, input, scalp);
        ASSERT_EQ(out->pointCount(), input->pointCount());
        // Offsets are compared as well as the total, since points could move from one strand to
        // another without changing the sum.
        ASSERT_EQ(out->offsets.get(), input->offsets.get());
        for (uint64_t s = 0; s < out->strandCount(); ++s) {
            EXPECT_EQ(out->strandPoints(s)[0], input->strandPoints(s)[0]);
            const std::vector<float> before = optest::segmentLengths(*input, s);
            const std::vector<float> after = optest::segmentLengths(*out, s);
            for (std::size_t k = 0; k < before.size(); ++k)
                EXPECT_NEAR(after[k], before[k], 1e-5f) << s << " " << k;
        }
        // Without this check a tie that did nothing would pass, because untouched strands also
        // keep their lengths and roots.
        EXPECT_FALSE(out->points.get() == input->points.get()) << "the strands were re-laid";
    }
}

TEST(TieOp, PassesThroughWithoutStrandsToTie) {
    const auto empty = std::make_shared<StrandSet>();
    // Comparing the shared pointers asks for the very same object back, not merely an equal copy.
    EXPECT_EQ(tied({}, empty), empty);
    auto shortOnes = std::make_shared<StrandSet>();
    // One point has no segment to lay around anything, so the set counts as having nothing to tie
    // and must not gain a "tail" channel either.
    shortOnes->addStrand(1, {{0, 0, 0}}, {}, {});
    const auto out = tied({}, shortOnes);
    EXPECT_EQ(out, shortOnes);
    EXPECT_EQ(out->pointChannel("tail"), nullptr);
    EXPECT_EQ(optest::thrownMessage([] { tied({}, nullptr); }), "Tie: strands input not connected");
}

TEST(TieOp, LaysTheAxisStrandThroughTheCentreAndStepsTheTailAtTheRing) {
    const auto input = hangingStrands(8);
    const auto out = tied({{"center", Vec3f{0, -1, 0}}, {"radius", 0.0}}, input);
    EXPECT_LT(closestApproach(*out, 0, Vec3f{0, -1, 0}), 0.1f)
        << "a root on the axis passes the centre";
    const std::vector<float>& tail = *out->pointChannel("tail");
    for (uint64_t s = 0; s < out->strandCount(); ++s) {
        // Point channels are flat over all strands, so point k of strand s is entry offsets[s] +
        // k.
        const uint64_t first = out->offsets.get()[s];
        bool stepped = false;
        for (uint64_t k = 0; k < out->strandPointCount(s); ++k) {
            const float v = tail[first + k];
            EXPECT_TRUE(v == 0.0f || v == 1.0f) << s << " " << k << ": " << v;
            // Once a strand has reached 1 it may not fall back to 0. A tail such as 0 0 1 1 passes
            // and 0 1 0 1 fails.
            EXPECT_FALSE(stepped && v == 0.0f) << "the step happens once, " << s;
            stepped = stepped || v == 1.0f;
        }
        // The loop above would also accept a strand that stays 0 to its tip, so the step itself is
        // asked for here.
        EXPECT_TRUE(stepped) << s;
    }
}

TEST(TieOp, ASecondTieStartsWhereTheFirstTailDoes) {
    const auto first = tied(belowTheRoots, hangingStrands(6));
    const std::vector<float>& tail = *first->pointChannel("tail");
    const auto second = tied({{"center", Vec3f{0, -2, 0.5f}}}, first);
    for (uint64_t s = 0; s < first->strandCount(); ++s) {
        const uint64_t o = first->offsets.get()[s];
        // Zero doubles as "not found yet", which works because the search begins at point 1. The
        // loop stops at the first point whose tail is at least 0.5.
        uint64_t start = 0;
        for (uint64_t k = 1; k < first->strandPointCount(s) && start == 0; ++k)
            if (tail[o + k] >= 0.5f)
                start = k;
        // A start of 0 would shrink the loops below to the root alone, and they would then prove
        // next to nothing.
        ASSERT_GT(start, 0u) << s;
        // The bound includes the start point: it is the joint between the two ties and has to stay
        // exactly where the first one left it.
        for (uint64_t k = 0; k <= start; ++k)
            EXPECT_EQ(second->strandPoints(s)[k], first->strandPoints(s)[k]) << s << " " << k;
        // The second run writes the tail anew, so the stretch up to the joint reads 0 even at
        // start, where the first run had 1. The offset o still fits because a tie keeps the point
        // counts.
        for (uint64_t k = 0; k <= start; ++k)
            EXPECT_EQ((*second->pointChannel("tail"))[o + k], 0.0f);
    }
    // A strand whose tail begins at its last point is left alone.
    auto late = std::make_shared<StrandSet>(*hangingStrands(2));
    std::vector<float>& marks = late->addPointChannel("tail", 0.0f);
    // offsets has one entry more than there are strands, so offsets[s + 1] - 1 is the last point
    // of strand s: 19, 39 and 59 for these three strands of 20.
    for (uint64_t s = 0; s < late->strandCount(); ++s)
        marks[late->offsets.get()[s + 1] - 1] = 1.0f;
    EXPECT_EQ(tied(belowTheRoots, late)->points.get(), late->points.get());
}

TEST(TieOp, ClampsItsParametersAndEndsOnBrokenInput) {
    const auto input = hangingStrands(8);
    // Equal points for 100 and 80 show that both end at the same spread, so the upper limit is no
    // higher than 80.
    EXPECT_EQ(tied({{"center", Vec3f{0, -1, 0}}, {"spread", 100.0}}, input)->points.get(),
              tied({{"center", Vec3f{0, -1, 0}}, {"spread", 80.0}}, input)->points.get());

    // Works on a copy, because the intact input is used again for the infinite radius below.
    auto broken = std::make_shared<StrandSet>(*input);
    broken->mutableStrandPoints(2)[5].x = std::numeric_limits<float>::quiet_NaN();
    const auto out = tied(belowTheRoots, broken);
    // The bytes are compared because NaN never equals itself, so comparing values would fail even
    // on an untouched strand.
    EXPECT_EQ(std::memcmp(out->strandPoints(2), broken->strandPoints(2), 20 * sizeof(Vec3f)), 0)
        << "a strand of no finite length stays as it is";
    // Only the return and the point count are asked for here; where the points end up for an
    // infinite radius is left open.
    const auto wide = tied(
        {{"center", Vec3f{0, -1, 0}}, {"radius", std::numeric_limits<double>::infinity()}}, input);
    EXPECT_EQ(wide->pointCount(), input->pointCount());
}

TEST(TieOp, GivesTheSamePointsAtOneAndManyThreads) {
    auto input = std::make_shared<StrandSet>();
    // Forty copies of 13 strands make 520, enough for the work to be divided among threads.
    for (int copy = 0; copy < 40; ++copy)
        input->append(*hangingStrands(12));
    const auto sphere = collisiontest::makeSphere(1.0f, 40, 40, Vec3f{0, 0.5f, 0});
    std::shared_ptr<const StrandSet> one;
    {
        // The inner block ends the one-thread scope before the next scope begins, so the two
        // settings never overlap.
        const optest::ThreadCountScope threads(1);
        one = tied(belowTheRoots, input, sphere);
    }
    const optest::ThreadCountScope threads(0);
    // Exact equality, without a tolerance: a sum whose order depended on the thread count would
    // already differ in its last bits.
    EXPECT_EQ(tied(belowTheRoots, input, sphere)->points.get(), one->points.get());
}

TEST(TieStrand, ProfileHelpersWrapAroundTheCircle) {
    const float pi = 3.14159265f;
    const struct {
        float azimuth;
        int bin;
    } bins[] = {{-pi, 0}, {0.0f, 32}, {pi - 1e-4f, 63}, {pi, 0}, {std::nanf(""), 0}};
    // The expected bins fit 64 equal sectors starting at -pi. Azimuth 0 is halfway round, at 32,
    // and pi is the same direction as -pi, so it has to wrap to 0 instead of giving 64, one past
    // the last bin. NaN also lands in bin 0, which keeps the result usable as an index.
    for (const auto& c : bins)
        EXPECT_EQ(profileBin(c.azimuth), c.bin) << c.azimuth;

    const std::vector<float> azimuth = {0.0f};
    const std::vector<float> radial = {0.7f};
    const auto profile = bundleProfile(azimuth, radial, {0});
    for (const float value : profile)
        EXPECT_EQ(value, 0.7f) << "one root fills every sector";
    EXPECT_FLOAT_EQ(profileAt(profile, 1.0f), 0.7f);

    // The segments are 1 and 2 long. Length 2 lies 1 past the corner, halfway up the second
    // segment, at (1, 1, 0). Length 4 is 1 beyond the end and continues in the last segment's
    // direction to (1, 3, 0).
    const std::vector<Vec3f> line = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}};
    const std::vector<float> cumulative = {0.0f, 1.0f, 3.0f};
    EXPECT_EQ(pointAtLength(line, cumulative, 2.0f), (Vec3f{1, 1, 0}));
    EXPECT_EQ(pointAtLength(line, cumulative, 4.0f), (Vec3f{1, 3, 0})) << "past the end";
}

} // namespace
} // namespace velloran
