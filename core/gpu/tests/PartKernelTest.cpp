/*
 * Runs the Part kernel through the shared shaping fixture and holds its points against a CPU
 * reference or against rules that the lean must keep. Each test first loads a strand set, since
 * sidesFor takes its size from it, and then passes the sides through run, which uploads sides,
 * ramps and strengths before it dispatches. Blended results are compared within a tolerance,
 * untouched strands exactly.
 */
#include "shapingKernelFixtures.h"

#include "gpu/KernelNames.h"
#include "gpu/LookSlots.h"
#include "operators/PartOp.h"
#include "operators/ProfileTable.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velloran::gpu {
namespace {

using shapingtest::expectPointsEqual;
using shapingtest::expectPointsNear;
using shapingtest::PackedRamps;
using shapingtest::packRamps;
using shapingtest::pointsOf;

// Per strand the direction away from its part line and the root's distance to it (-1: none),
// as gpu::PartInputs lays them out.
std::vector<float> sidesFor(const StrandSet& strands, const std::vector<float>& distances) {
    std::vector<float> sides;
    for (uint64_t s = 0; s < strands.strandCount(); ++s) {
        // Each strand heads 0.7 radians further round than the last, with some lift, so reading
        // another strand's words would show up in the points.
        const float a = 0.7f * static_cast<float>(s);
        const Vec3f away = normalized(Vec3f{std::cos(a), 0.3f, std::sin(a)});
        // The distances repeat along the strands: with six of them, strand 7 takes distances[1].
        sides.insert(sides.end(), {away.x, away.y, away.z, distances[s % distances.size()]});
    }
    return sides;
}

// The Part operator's lean of each strand within the width: strength clamped to [0, 1] times
// the square of the closeness to the line, through leanStrand.
std::vector<Vec3f> cpuPart(const StrandSet& input, const std::vector<float>& sides,
                           const std::vector<float>& strength, float width, const Ramp& profile) {
    StrandSet out(input);
    out.mutablePoints();
    const ProfileTable table(profile, out);
    for (uint64_t s = 0; s < input.strandCount(); ++s) {
        const uint64_t n = input.strandPointCount(s);
        const float d = sides[4 * s + 3];
        // The negated comparisons also skip a strand whose distance is NaN. A distance equal to
        // the width is already out of reach, and a width of 0 or less reaches nothing.
        if (n < 2 || !(d >= 0.0f) || !(d < width))
            continue;
        // For example, distance 0.2 in a width of 0.8 gives a closeness of 0.75, squared 0.5625;
        // at strength 0.5 the strand leans with a weight of 0.28125.
        const float closeness = 1.0f - d / width;
        const float f = closeness * closeness * std::clamp(strength[s], 0.0f, 1.0f);
        const Vec3f away{sides[4 * s], sides[4 * s + 1], sides[4 * s + 2]};
        // A zero direction gives the strand nothing to lean towards, so it keeps its input points,
        // as it does at zero weight.
        if (!(f > 0.0f) || away == Vec3f{})
            continue;
        leanStrand(out.mutableStrandPoints(s), n, away, f, table);
    }
    return pointsOf(out);
}

class PartKernel : public shapingtest::ShapingKernelTest {
protected:
    // Runs Part with a strength number and, when given, one strength value per strand.
    std::vector<Vec3f> run(const std::vector<float>& sides, float strength, float width,
                           const Ramp& profile, const std::vector<float>& perStrand = {}) {
        // The sides go to the same slot that aux0 names below; the two must change together.
        uploadFloats(slot::nodeBuffer(0, 0), sides);
        LookBlock block = strandBlock();
        block.value = {strength, width, 0.0f, 0.0f};
        uploadRamps(packRamps(profile, Ramp(), engine->uniformCount), block);
        uploadFields(perStrand);
        // 0 says that there is no strength field and the number stands alone. With a field, the
        // strand's value is multiplied by the number, which is how the comparison test builds its
        // CPU strengths.
        block.field[0] = perStrand.empty() ? 0u : 1u;
        LookBindings bindings;
        bindings.aux0 = slot::nodeBuffer(0, 0);
        return runStrands(kernel::Part, block, bindings);
    }
};

// Straight from 1 at the root to 0 at the tip.
Ramp straightFall() {
    Ramp ramp = linearRamp(1.0f, 0.0f);
    ramp.linear = true;
    return ramp;
}

// The keys are unevenly spaced and the weight is still 0.1 at the tip, so even the last point
// leans.
Ramp fallingProfile() {
    Ramp ramp;
    ramp.keys = {{0.0f, 1.0f}, {0.6f, 0.4f}, {1.0f, 0.1f}};
    return ramp;
}

TEST_F(PartKernel, CombsLikeThePartOperator) {
    struct Case {
        const char* what;
        bool even;
        float strength;
        bool perStrand;
        float width;
        Ramp profile;
    };
    const Case cases[] = {
        {"full strength, flat profile", false, 1.0f, false, 1.0f, Ramp(1.0f)},
        {"half strength, falling profile", false, 0.5f, false, 0.8f, fallingProfile()},
        {"per-strand strength above 1 and below 0", false, 1.0f, true, 1.2f, fallingProfile()},
        {"even strands read the profile's table", true, 0.7f, false, 1.0f, fallingProfile()},
        {"linear profile", true, 0.9f, true, 0.6f, straightFall()},
    };
    for (const Case& c : cases) {
        load(c.even ? shapingtest::evenStrands(9, 8) : shapingtest::mixedStrands());
        // The distances cover a root on the line, one with no line (-1) and one beyond every width
        // here (2.0). 0.9 lies inside the widths 1.0 and 1.2 but outside 0.8 and 0.6.
        const std::vector<float> sides = sidesFor(*strands, {0.0f, 0.2f, -1.0f, 0.55f, 0.9f, 2.0f});
        std::vector<float> perStrand;
        // The values climb from -0.5 in steps of 0.3, so strand 0 is clamped to 0 and strand 6, at
        // 1.3, to 1 when the number is 1. Without c.perStrand the list stays empty, which run
        // takes as no field.
        for (uint64_t s = 0; c.perStrand && s < strands->strandCount(); ++s)
            perStrand.push_back(-0.5f + 0.3f * static_cast<float>(s));
        std::vector<float> strength(strands->strandCount(), c.strength);
        for (std::size_t s = 0; s < perStrand.size(); ++s)
            strength[s] = perStrand[s] * c.strength;
        const std::vector<Vec3f> gpu = run(sides, c.strength, c.width, c.profile, perStrand);
        expectPointsNear(*strands, gpu, cpuPart(*strands, sides, strength, c.width, c.profile),
                         c.what);
    }
}

// The comparison is exact: a strand that is out of reach must keep its very bits, which rebuilding
// its points from normalized segments could change by rounding.
TEST_F(PartKernel, StrandsOutOfReachPassThroughBitForBit) {
    load(shapingtest::mixedStrands());
    const std::vector<Vec3f> input = pointsOf(*strands);
    struct Case {
        const char* what;
        std::vector<float> distances;
        float strength, width;
    };
    const Case cases[] = {
        {"width 0", {0.0f, 0.3f}, 1.0f, 0.0f},
        {"negative width", {0.0f, 0.3f}, 1.0f, -0.5f},
        {"no line near", {-1.0f}, 1.0f, 1.0f},
        {"at or beyond the width", {1.0f, 1.5f}, 1.0f, 1.0f},
        {"strength 0", {0.0f, 0.3f}, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
        expectPointsEqual(*strands,
                          run(sidesFor(*strands, c.distances), c.strength, c.width, Ramp(1.0f)),
                          input, c.what);
    std::vector<float> still = sidesFor(*strands, {0.0f});
    // Clears the three direction words and leaves the distance at 0, so that only the missing
    // direction can stop a lean that would otherwise have full weight.
    for (std::size_t s = 0; s < strands->strandCount(); ++s)
        std::fill(still.begin() + 4 * s, still.begin() + 4 * s + 3, 0.0f);
    expectPointsEqual(*strands, run(still, 1.0f, 1.0f, Ramp(1.0f)), input, "no away direction");
}

// Distance 0 gives closeness 1, and with strength 1 and a flat profile the weight is 1 at every
// point. Each segment must then point exactly along the away direction, while its length and the
// root stay as they were.
TEST_F(PartKernel, ARootOnTheLineIsCombedAtFullStrengthKeepingItsSegments) {
    load(shapingtest::mixedStrands());
    const std::vector<float> sides = sidesFor(*strands, {0.0f});
    const std::vector<Vec3f> out = run(sides, 1.0f, 1.0f, Ramp(1.0f));
    const std::vector<Vec3f>& in = strands->points.get();
    const std::vector<uint64_t>& offsets = strands->offsets.get();
    for (uint64_t s = 0; s < strands->strandCount(); ++s) {
        const Vec3f away{sides[4 * s], sides[4 * s + 1], sides[4 * s + 2]};
        const uint64_t b = offsets[s];
        EXPECT_EQ(out[b], in[b]) << "the root stays, strand " << s;
        // Starts one past the root, because each step looks at the segment that ends in point p.
        for (uint64_t p = b + 1; p < offsets[s + 1]; ++p) {
            const float was = length(in[p] - in[p - 1]);
            const Vec3f segment = out[p] - out[p - 1];
            EXPECT_NEAR(length(segment), was, 1e-6f) << "strand " << s << " point " << p - b;
            // A segment of no length has no direction, and dividing by its length would give NaN.
            if (was > 0.0f) {
                const Vec3f dir = segment / length(segment);
                EXPECT_NEAR(dot(dir, away), 1.0f, 1e-6f) << "strand " << s << " point " << p - b;
            }
        }
    }
}

// The strand points up and the away direction down. At distance 0 and strength 0.5 the weight is
// 0.5, where an even mix of the two cancels to zero and has no direction to normalize. The points
// must come out as they went in.
TEST_F(PartKernel, AnOppositeSegmentAtHalfWeightKeepsItsDirection) {
    StrandSet set;
    // Segments of 0.3, 0.2 and 0.6 differ in length, so a mix-up between them would move points.
    set.addStrand(1, {{0, 0, 0}, {0, 0.3f, 0}, {0, 0.5f, 0}, {0, 1.1f, 0}}, {}, {});
    load(std::make_shared<const StrandSet>(set));
    const std::vector<Vec3f> out = run({0.0f, -1.0f, 0.0f, 0.0f}, 0.5f, 1.0f, Ramp(1.0f));
    expectPointsNear(*strands, out, pointsOf(*strands), "opposite at w = 0.5");
}

} // namespace
} // namespace velloran::gpu
