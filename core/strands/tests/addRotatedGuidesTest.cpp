/*
 * Checks addRotatedGuides, which turns each guide's points from the guide's direction to the
 * strand's, scales them by the guide's weight and adds them to an output block. GuideSetup gathers
 * the per-guide inputs and run passes them on as raw pointers; planar and pointOf convert between
 * points and planar blocks. One test uses rotations with answers known by hand, one compares bits
 * across point counts, and one compares many guides with referencePoint, a plain version of the
 * same sum.
 */
#include "strands/addRotatedGuides.h"

#include "strands/MinimalRotation.h"
#include "strands/StrandFrames.h"
#include "vec3Expect.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

namespace velloran {
namespace {

// Planar blocks of one strand's guides: x values, then y, then z, each `stride` long.
struct GuideSetup {
    // Directions, flags, weights and blocks hold one entry per guide, in the same order. The same
    // goes for the angles when withAngles is set; otherwise a null pointer is passed in their
    // place.
    std::vector<Vec3f> directions;
    std::vector<uint8_t> flags;
    std::vector<float> weights;
    std::vector<float> angles;
    std::vector<std::vector<float>> blocks;
    bool withAngles = false;

    // Takes the output by value, so the caller's starting block stays unchanged and can be
    // compared with the returned one.
    std::vector<float> run(const Vec3f& strand, std::size_t points, std::size_t stride,
                           std::vector<float> output) const {
        std::vector<const float*> pointers;
        for (const auto& b : blocks)
            pointers.push_back(b.data());
        addRotatedGuides(directions.data(), flags.data(), strand, pointers.data(), weights.data(),
                         directions.size(), points, stride, output.data(),
                         withAngles ? angles.data() : nullptr);
        return output;
    }
};

// With a stride of 4, point 1 lands at indices 1, 5 and 9. Slots past the last point keep -99, so
// padding that leaks into a result gives a clearly wrong number. The stride must be at least the
// number of points, or the planes would overlap.
std::vector<float> planar(const std::vector<Vec3f>& v, std::size_t stride) {
    std::vector<float> block(3 * stride, -99.0f);
    for (std::size_t j = 0; j < v.size(); ++j) {
        block[j] = v[j].x;
        block[stride + j] = v[j].y;
        block[2 * stride + j] = v[j].z;
    }
    return block;
}

Vec3f pointOf(const std::vector<float>& block, std::size_t stride, std::size_t j) {
    return {block[j], block[stride + j], block[2 * stride + j]};
}

// The blend written out plainly from the guide rotations, summing in guide order.
Vec3f referencePoint(const GuideSetup& s, const Vec3f& strand, std::size_t stride, std::size_t j,
                     Vec3f sum) {
    // A guide takes one of three paths: flag 0 adds it unrotated whatever its angle, a nonzero
    // angle uses the twisted frame, and a zero or absent angle uses the minimal rotation.
    for (std::size_t k = 0; k < s.directions.size(); ++k) {
        const Vec3f g = pointOf(s.blocks[k], stride, j);
        Vec3f turned = g;
        if (s.flags[k] != 0 && s.withAngles && s.angles[k] != 0.0f) {
            const auto m = rotationFrame(s.directions[k], strand, s.angles[k]);
            // The frame's three vectors act as the columns of a matrix applied to the guide's
            // point.
            turned = m[0] * g.x + m[1] * g.y + m[2] * g.z;
        } else if (s.flags[k] != 0) {
            turned = MinimalRotation(s.directions[k], strand).apply(g);
        }
        // Float addition depends on order, so the sum starts from the given output value and goes
        // through the guides in sequence; otherwise an exact comparison would not hold.
        sum = sum + turned * s.weights[k];
    }
    return sum;
}

Vec3f unit(std::mt19937& rng) {
    std::normal_distribution<float> g;
    // The braces fix the order of the three draws from left to right, so a seed gives the same
    // vector on every run.
    return normalized({g(rng), g(rng), g(rng)});
}

TEST(AddRotatedGuides, SingleGuideRotations) {
    const float pi = 3.14159265f;
    struct Case {
        const char* name;
        Vec3f direction;
        Vec3f strand;
        bool flag;
        std::optional<float> angle;
        Vec3f vector;
        float weight;
        Vec3f expected;
    };
    // In the opposite case no single shortest rotation exists; (1, 2, 3) going to (-1, 2, -3) pins
    // the choice to a half turn about y. The quarter turn carries z onto x, and weight 2 makes
    // that (2, 0, 0).
    const Case cases[] = {
        {"flag off", {0, 0, 1}, {1, 0, 0}, false, {}, {1, 2, 3}, 0.5f, {0.5f, 1, 1.5f}},
        {"same direction", {0, 0, 1}, {0, 0, 1}, true, {}, {1, 2, 3}, 1, {1, 2, 3}},
        {"opposite direction", {0, 0, 1}, {0, 0, -1}, true, {}, {1, 2, 3}, 1, {-1, 2, -3}},
        {"quarter turn", {0, 0, 1}, {1, 0, 0}, true, {}, {0, 0, 1}, 2, {2, 0, 0}},
        {"angle 0 is no twist", {0, 0, 1}, {1, 0, 0}, true, 0.0f, {0, 0, 1}, 2, {2, 0, 0}},
        {"twist half a turn", {0, 0, 1}, {0, 0, 1}, true, pi, {1, 0, 0}, 1, {-1, 0, 0}},
        {"twist with flag off", {0, 0, 1}, {0, 0, 1}, false, pi, {1, 0, 0}, 1, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lengths 1 to 9 include ones below four, exact multiples of four and ones with a
        // remainder.
        for (std::size_t points = 1; points <= 9; ++points) {
            const std::size_t stride = points + 3;
            GuideSetup s;
            s.directions = {c.direction};
            s.flags = {static_cast<uint8_t>(c.flag ? 1 : 0)};
            s.weights = {c.weight};
            s.withAngles = c.angle.has_value();
            s.angles = {c.angle.value_or(0.0f)};
            s.blocks = {planar(std::vector<Vec3f>(points, c.vector), stride)};
            // The start is not zero, so overwriting the output would show: the quarter turn must
            // end at (12, 20, 30) and not at (2, 0, 0).
            const std::vector<float> start =
                planar(std::vector<Vec3f>(points, {10, 20, 30}), stride);
            const std::vector<float> out = s.run(c.strand, points, stride, start);
            for (std::size_t j = 0; j < points; ++j)
                EXPECT_TRUE(
                    vec3Near(pointOf(out, stride, j), c.expected + Vec3f{10, 20, 30}, 1e-5f))
                    << points << " points, point " << j;
            // The slots between the last point and the stride must come back untouched in all
            // three planes.
            for (std::size_t j = points; j < stride; ++j)
                EXPECT_EQ(pointOf(out, stride, j), pointOf(start, stride, j)) << "padding " << j;
        }
    }
}

// Guides whose data repeat every four points: every point must match the one four before it,
// whichever of the vector loop and the scalar tail computed it.
TEST(AddRotatedGuides, VectorLoopAndScalarTailGiveTheSameBits) {
    std::mt19937 rng(5);
    const Vec3f strand = unit(rng);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    const auto period = [&] {
        std::vector<Vec3f> v(4);
        for (Vec3f& p : v)
            p = {value(rng), value(rng), value(rng)};
        return v;
    };
    const auto repeated = [](const std::vector<Vec3f>& four, std::size_t n) {
        std::vector<Vec3f> v(n);
        for (std::size_t j = 0; j < n; ++j)
            v[j] = four[j % 4];
        return v;
    };
    struct Mix {
        const char* name;
        std::vector<Vec3f> directions;
        std::vector<uint8_t> flags;
        std::vector<float> angles;
    };
    // The first mix has a guide along the strand, one opposite to it, one turned minimally, one
    // twisted by 0.9 and one with flag 0, whose angle of 0.4 must have no effect.
    const Mix mixes[] = {
        {"every mode",
         {strand, -strand, unit(rng), unit(rng), unit(rng)},
         {1, 1, 1, 1, 0},
         {0.0f, 0.0f, 0.0f, 0.9f, 0.4f}},
        {"all minimal rotations", {unit(rng), unit(rng), unit(rng)}, {1, 1, 1}, {0, 0, 0}},
    };
    for (const Mix& mix : mixes) {
        SCOPED_TRACE(mix.name);
        GuideSetup s;
        s.directions = mix.directions;
        s.flags = mix.flags;
        s.angles = mix.angles;
        s.withAngles = true;
        std::vector<std::vector<Vec3f>> data;
        for (std::size_t k = 0; k < mix.directions.size(); ++k) {
            s.weights.push_back(value(rng));
            data.push_back(period());
        }
        const std::vector<Vec3f> start = period();
        // Copied once the weights are drawn but before any blocks are added, so both setups share
        // everything except their point data.
        GuideSetup four = s;
        for (const auto& d : data)
            four.blocks.push_back(planar(d, 4));
        const std::vector<float> reference = four.run(strand, 4, 4, planar(start, 4));
        // With 9 points, for example, point 8 repeats the data of point 0 and must match point 0
        // of the four-point reference.
        for (std::size_t points = 1; points <= 9; ++points) {
            const std::size_t stride = points + 1;
            s.blocks.clear();
            for (const auto& d : data)
                s.blocks.push_back(planar(repeated(d, points), stride));
            const std::vector<float> out =
                s.run(strand, points, stride, planar(repeated(start, points), stride));
            for (std::size_t j = 0; j < points; ++j) {
                const Vec3f got = pointOf(out, stride, j);
                const Vec3f expected = pointOf(reference, 4, j % 4);
                // Comparing the bits also tells 0.0 from -0.0, which a float comparison treats as
                // equal.
                EXPECT_EQ(std::bit_cast<uint32_t>(got.x), std::bit_cast<uint32_t>(expected.x));
                EXPECT_EQ(std::bit_cast<uint32_t>(got.y), std::bit_cast<uint32_t>(expected.y));
                EXPECT_EQ(std::bit_cast<uint32_t>(got.z), std::bit_cast<uint32_t>(expected.z))
                    << points << " points, point " << j;
            }
        }
    }
}

TEST(AddRotatedGuides, ChunksOfGuidesSumInGuideOrder) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::uniform_int_distribution<int> choice(0, 3);
    // Both counts are one past a multiple of 16, so working in groups of 4, 8 or 16 leaves a
    // single guide at the end.
    for (const std::size_t guides : {std::size_t{17}, std::size_t{33}}) {
        SCOPED_TRACE(guides);
        const std::size_t points = 11;
        const std::size_t stride = 12;
        const Vec3f strand = unit(rng);
        GuideSetup s;
        s.withAngles = true;
        for (std::size_t k = 0; k < guides; ++k) {
            // Picks the guide's path: 0 is opposite to the strand, 1 is unrotated, 2 is twisted
            // and 3 is a plain minimal rotation. Mixing them would expose code that sums by kind
            // and not in guide order.
            const int c = choice(rng);
            s.directions.push_back(c == 0 ? -strand : unit(rng));
            s.flags.push_back(static_cast<uint8_t>(c == 1 ? 0 : 1));
            s.angles.push_back(c == 2 ? value(rng) : 0.0f);
            s.weights.push_back(value(rng));
            std::vector<Vec3f> v(points);
            for (Vec3f& p : v)
                p = {value(rng), value(rng), value(rng)};
            s.blocks.push_back(planar(v, stride));
        }
        const std::vector<float> start(3 * stride, 0.25f);
        const std::vector<float> out = s.run(strand, points, stride, start);
        // The match is exact, with no tolerance, so a different order of additions can fail here.
        for (std::size_t j = 0; j < points; ++j)
            EXPECT_EQ(pointOf(out, stride, j),
                      referencePoint(s, strand, stride, j, pointOf(start, stride, j)))
                << "point " << j;
    }
}

} // namespace
} // namespace velloran
