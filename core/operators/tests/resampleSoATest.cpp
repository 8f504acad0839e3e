/*
 * Resamples strands whose coordinates are kept in separate x, y and z arrays. segmentLengths has
 * to run first, since resampleSoA reads its lengths; SplitStrand does so on construction and also
 * holds the work array. The cases cover even spacing, repeated points and strands without length,
 * and fillSoA is checked for staying within its count.
 */
#include "operators/interpolate/resampleSoA.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

// lengths and cumulative have one entry per input point, not per segment: lengths[i] is the
// distance from point i - 1 to point i, and lengths[0] is 0.
struct SplitStrand {
    std::vector<float> x, y, z, lengths, cumulative;

    explicit SplitStrand(const std::vector<Vec3f>& points)
        : lengths(points.size()), cumulative(points.size()) {
        for (const Vec3f& p : points) {
            x.push_back(p.x);
            y.push_back(p.y);
            z.push_back(p.z);
        }
        segmentLengths(x.data(), y.data(), z.data(), points.size(), lengths.data());
    }

    // Not const, because resampleSoA is handed cumulative as writable workspace; its size follows
    // the input points, not the samples.
    std::vector<Vec3f> resampled(std::size_t samples) {
        std::vector<Vec3f> out(samples);
        resampleSoA(x.data(), y.data(), z.data(), lengths.data(), x.size(), samples, out.data(),
                    cumulative.data());
        return out;
    }
};

TEST(resampleSoA, PlacesSamplesEvenlyByArcLength) {
    // An L: 3 along x, then 1 along y; 5 samples 1 apart.
    SplitStrand strand({{0, 0, 0}, {3, 0, 0}, {3, 1, 0}});
    EXPECT_EQ(strand.lengths[0], 0.0f);
    EXPECT_EQ(strand.lengths[1], 3.0f);
    EXPECT_EQ(strand.lengths[2], 1.0f);
    // The total of 4 over 5 samples gives steps of 1, so sample 3 lands on the corner and sample 4
    // on the tip.
    const std::vector<Vec3f> out = strand.resampled(5);
    const std::vector<Vec3f> expected = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(out[i].x, expected[i].x, 1e-6f) << i;
        EXPECT_NEAR(out[i].y, expected[i].y, 1e-6f) << i;
    }
}

TEST(resampleSoA, RepeatsPointsOverZeroLengthSegments) {
    // The doubled points at both ends add no length: three samples over a total of 2 fall at 0, 1
    // and 2, the middle one inside the only real segment.
    SplitStrand strand({{0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, 0, 0}});
    const std::vector<Vec3f> out = strand.resampled(3);
    EXPECT_EQ(out[0], (Vec3f{0, 0, 0}));
    EXPECT_EQ(out[1], (Vec3f{1, 0, 0}));
    EXPECT_EQ(out[2], (Vec3f{2, 0, 0}));
    SplitStrand still({{5, 5, 5}, {5, 5, 5}});
    // With a total length of 0 there is nothing to divide by; the exact comparison would also fail
    // on NaN.
    for (const Vec3f& p : still.resampled(4))
        EXPECT_EQ(p, (Vec3f{5, 5, 5})) << "a strand of no length stays at its root";
}

TEST(fillSoA, SetsEveryPoint) {
    // One element more than is filled, so that a write past the count shows up as a changed 9.
    std::vector<float> x(6, 9.0f), y(6, 9.0f), z(6, 9.0f);
    fillSoA(x.data(), y.data(), z.data(), 5, {1, 2, 3});
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(x[i], 1.0f);
        EXPECT_EQ(y[i], 2.0f);
        EXPECT_EQ(z[i], 3.0f);
    }
    EXPECT_EQ(x[5], 9.0f) << "only count points";
}

} // namespace
} // namespace velloran
