/*
 * Tests the gradient noise family from single lattice cells up to sums of octaves. The first tests
 * check identities that follow from the definition: zeros at whole positions, octave sums, tiling
 * and fading. Later ones feed in broken positions and compare the optimised noise with a plain
 * serial version kept here, bit for bit, over many coordinates and seeds. The last one samples
 * through parallelFor to show that the thread count has no influence.
 */
#include "strands/GradientNoise.h"

#include "strands/detail/latticeGradients.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"
#include "vec3Expect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace velloran {
namespace {

// No coordinate is whole or on a simple fraction, so the noise here is not trivially zero.
const Vec3f kProbe{0.37f, -1.61f, 2.83f};
constexpr uint64_t kSeed = 1234;

TEST(GradientNoise, ZeroAtIntegerPositions) {
    const FractalSeeds seeds{5, 6};
    // One function type lets a single loop run over all variants; the vector noises contribute one
    // component each. At a lattice point the offset to that corner is zero, so its dot product
    // with the gradient is too, and the other corners have no weight. Fourth coordinates and
    // frequency steps are whole as well, so that each octave lands on a lattice point again.
    const std::function<float(const Vec3f&)> noises[] = {
        [](const Vec3f& p) { return gradientNoise(p, kSeed); },
        [](const Vec3f& p) { return latticeNoise(p, kSeed, 3).z; },
        [](const Vec3f& p) { return latticeNoise4(p, -2, kSeed, 3).y; },
        [](const Vec3f& p) { return fbmNoise(p, kSeed, 5); },
        [](const Vec3f& p) { return fbmNoise(p, 3, kSeed, 3); },
        [](const Vec3f& p) { return vectorFbmNoise(p, kSeed, 4).y; },
        [](const Vec3f& p) { return vectorFbmNoise(p, 1, kSeed, 2).z; },
        [&](const Vec3f& p) { return fractalNoise(p, 4, 2, 0.5f, true, seeds); },
        [&](const Vec3f& p) { return fractalNoiseAt(p, 7, 3, 2, 0.5f, seeds); },
        [&](const Vec3f& p) { return fractalVectorNoise(p, 3, 2, 0.5f, false, seeds).x; },
        [&](const Vec3f& p) { return fractalVectorNoiseAt(p, 1, 3, 2, 0.5f, seeds).z; },
        [](const Vec3f& p) {
            return periodicNoise(p, {4, 3, 5}, kSeed);
        },
    };
    const Vec3f lattice[] = {{0, 0, 0}, {1, -2, 3}, {-7, 4, 12}, {100, 0, -5}};
    for (std::size_t n = 0; n < std::size(noises); ++n)
        for (const Vec3f& p : lattice)
            EXPECT_EQ(noises[n](p), 0.0f) << "noise " << n << " at " << p;
    // Away from the lattice the noises are not all zero.
    EXPECT_NE(gradientNoise(kProbe, kSeed), 0.0f);
}

TEST(GradientNoise, LatticeHashesAndChannels) {
    uint64_t corners[8];
    latticeCornerHashes(-3, 5, 9, kSeed, corners);
    // Bits 0, 1 and 2 of the corner number step x, y and z: corner 5 is (-2, 5, 10). The serial
    // noise below counts its corners in the same way.
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(corners[c],
                  latticeHash(-3 + (c & 1), 5 + ((c >> 1) & 1), 9 + ((c >> 2) & 1), kSeed))
            << "corner " << c;
    EXPECT_NE(latticeHash(1, 2, 3, 4, kSeed), latticeHash(1, 2, 3, kSeed));
    // Asking for fewer channels leaves the rest at 0 and does not change those computed, so a
    // caller can ask for just what it needs.
    const Vec3f one = latticeNoise(kProbe, kSeed, 1);
    const Vec3f two = latticeNoise(kProbe, kSeed, 2);
    const Vec3f three = latticeNoise(kProbe, kSeed, 3);
    EXPECT_EQ(one.y, 0.0f);
    EXPECT_EQ(two.z, 0.0f);
    EXPECT_EQ(one.x, three.x);
    EXPECT_EQ(two.y, three.y);
    EXPECT_NE(three.x, three.y);
    EXPECT_EQ(gradientNoise(kProbe, kSeed), three.x);
}

TEST(GradientNoise, FbmOctavesAndWeights) {
    // Octave counts of 0 or less are treated as 1, which also keeps the sum of the weights from
    // being zero.
    EXPECT_EQ(fbmNoise(kProbe, kSeed, 0), fbmNoise(kProbe, kSeed, 1));
    EXPECT_EQ(fbmNoise(kProbe, kSeed, -1), fbmNoise(kProbe, kSeed, 1));
    // Each octave has its own seed, made from the seed and the octave number, even when there is
    // only one. A single octave is therefore not the plain noise of the same seed.
    EXPECT_EQ(fbmNoise(kProbe, kSeed, 1), gradientNoise(kProbe, hashCombine(kSeed, uint64_t{0})));
    float sum = 0.0f;
    // Octave i has frequency 2^i and weight 2^-i. The four weights add up to 1 + 0.5 + 0.25 +
    // 0.125 = 1.875, the divisor below.
    for (int i = 0; i < 4; ++i)
        sum += std::ldexp(1.0f, -i) *
               gradientNoise(kProbe * std::ldexp(1.0f, i), hashCombine(kSeed, uint64_t(i)));
    EXPECT_NEAR(fbmNoise(kProbe, kSeed, 4), sum / 1.875f, 1e-6f);

    // A weight of 0 removes the second octave from the sum but not from the divisor, which stays 1
    // + 0.5 = 1.5. Fading octaves thus lowers the amplitude and does not boost the ones that
    // remain.
    const float weights[] = {1, 0};
    const Vec3f first = latticeNoise(kProbe, hashCombine(kSeed, uint64_t{0}), 3);
    EXPECT_TRUE(vec3Near(vectorFbmNoise(kProbe, kSeed, 2, weights), first / 1.5f, 1e-7f));
    // Weights of 1 must give exactly the result without weights.
    const float ones[] = {1, 1, 1};
    EXPECT_EQ(vectorFbmNoise(kProbe, kSeed, 3, ones), vectorFbmNoise(kProbe, kSeed, 3));
    EXPECT_NE(vectorFbmNoise(kProbe, 0.5f, kSeed, 2).x, vectorFbmNoise(kProbe, 0.75f, kSeed, 2).x);
}

TEST(GradientNoise, FractalOctaveCounts) {
    const FractalSeeds seeds{11, 40};
    const auto fractal = [&](float octaves) {
        return fractalNoise(kProbe, octaves, 2.1f, 0.6f, false, seeds);
    };
    // The count is a float cut to a whole number between 1 and 8: 0.5 acts as 1, 2.9 as 2 and 20
    // as 8. The first octave uses seeds.first as it is.
    EXPECT_EQ(fractal(0.5f), gradientNoise(kProbe, seeds.first));
    EXPECT_EQ(fractal(20), fractal(8));
    // The eighth octave does contribute, so the limit is 8 and not lower.
    EXPECT_NE(fractal(8), fractal(7));
    EXPECT_EQ(fractal(2.9f), fractal(2));
    // A NaN count gives 0, unlike a count that is merely too small.
    EXPECT_EQ(fractal(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // The second octave is sampled at 2.1 times the position, with seed base + 1 and weight 0.6.
    // The sum is not divided by the weights, unlike fbmNoise. With the flag set, as further down,
    // the absolute value of each octave is added.
    const float second = gradientNoise(kProbe * 2.1f, seeds.base + 1);
    EXPECT_NEAR(fractal(2), gradientNoise(kProbe, seeds.first) + 0.6f * second, 1e-7f);
    EXPECT_NEAR(fractalNoise(kProbe, 2, 2.1f, 0.6f, true, seeds),
                std::fabs(gradientNoise(kProbe, seeds.first)) + 0.6f * std::fabs(second), 1e-7f);
    // A tolerance of 0 asks for equality. The vector form goes through vectorFbmNoise, which mixes
    // the octave number into the seed, so its x is not the scalar fractal's value.
    EXPECT_TRUE(vec3Near(fractalVectorNoise(kProbe, 1, 2, 0.5f, false, seeds),
                         vectorFbmNoise(kProbe, seeds.first, 1), 0));
    EXPECT_EQ(fractalNoiseAt(kProbe, 0.3f, 1, 2, 0.5f, seeds),
              fbmNoise(kProbe, 0.3f, seeds.first, 1));
    EXPECT_TRUE(vec3Near(fractalVectorNoiseAt(kProbe, 0.3f, 1, 2, 0.5f, seeds),
                         vectorFbmNoise(kProbe, 0.3f, seeds.first, 1), 0));
}

TEST(GradientNoise, PeriodicNoiseTiles) {
    // Binary fractions, so that shifting by whole numbers leaves the fractions exact.
    const Vec3f p{0.375f, 1.625f, -2.25f};
    const float base = periodicNoise(p, {4, 4, 4}, kSeed);
    EXPECT_NE(base, 0.0f);
    EXPECT_EQ(periodicNoise(p + Vec3f{4, 0, 0}, {4, 4, 4}, kSeed), base);
    // Whole multiples of the period count as well, in either direction and on several axes at
    // once.
    EXPECT_EQ(periodicNoise(p + Vec3f{0, -8, 4}, {4, 4, 4}, kSeed), base);
    // Periods below 1, negative ones included, act as 1, which avoids a division by zero when
    // cells are wrapped.
    for (const float period : {0.5f, -3.0f, 0.0f})
        EXPECT_EQ(periodicNoise(p, {period, 4, 4}, kSeed), periodicNoise(p, {1, 4, 4}, kSeed))
            << period;
    EXPECT_EQ(periodicNoise(p + Vec3f{1, 0, 0}, {1, 4, 4}, kSeed),
              periodicNoise(p, {1, 4, 4}, kSeed));
    // Coordinates are cut toward zero, not rounded down: 2.9 gives 2 and -1.5 gives -1.
    EXPECT_EQ(
        hashPoint(2.9f, -1.5f, 0, 7),
        hashCombine(hashCombine(hashCombine(uint64_t{7}, uint64_t{2}), uint64_t(-1)), uint64_t{0}));
}

TEST(GradientNoise, OctaveWeightsFadeFineOctaves) {
    float w[3];
    // The first octave is kept whole, the second partly and the third not at all. The 0.896 is the
    // cubic t^2 (3 - 2t) at t = 0.8: 0.64 * 1.4.
    octaveWeights(0.3f, 3, w);
    EXPECT_FLOAT_EQ(w[0], 1.0f);
    EXPECT_NEAR(w[1], 0.896f, 1e-6f);
    EXPECT_FLOAT_EQ(w[2], 0.0f);
    // Filled with 5 beforehand, so an entry that octaveWeights skipped would be noticed.
    float ones[4] = {5, 5, 5, 5};
    octaveWeights(0, 4, ones);
    for (const float v : ones)
        EXPECT_EQ(v, 1.0f);
    // With no octaves nothing may be written, not even the first entry.
    float untouched = 5.0f;
    octaveWeights(0.3f, 0, &untouched);
    EXPECT_EQ(untouched, 5.0f);
}

TEST(GradientNoise, BrokenPositionsGiveDefinedValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Coordinates that fit no 64-bit integer: NaN, both infinities, and finite values beyond 2^63.
    const Vec3f broken[] = {
        {nan, 0.5f, 0.5f}, {inf, 0.5f, 0.5f}, {-inf, nan, 1}, {3e30f, -2e25f, 0.5f}};
    // The results may be NaN, which is not equal to itself, so the loop below compares bits
    // instead of floats.
    const std::function<float(const Vec3f&)> noises[] = {
        [](const Vec3f& p) { return gradientNoise(p, kSeed); },
        [](const Vec3f& p) { return fbmNoise(p, 1.0f, kSeed, 3); },
        [](const Vec3f& p) {
            return periodicNoise(p, {4, 4, 4}, kSeed);
        },
        [](const Vec3f& p) { return vectorFbmNoise(p, kSeed, 2).z; },
    };
    // Undefined float-to-integer conversions would show up under the sanitizers; the values
    // must also be reproducible.
    for (const Vec3f& p : broken)
        for (std::size_t n = 0; n < std::size(noises); ++n)
            EXPECT_EQ(std::bit_cast<uint32_t>(noises[n](p)), std::bit_cast<uint32_t>(noises[n](p)))
                << "noise " << n << " at " << p;
    // Huge finite coordinates are whole numbers: a lattice point.
    EXPECT_EQ(gradientNoise({3e30f, -2e25f, 1e20f}, kSeed), 0.0f);
    // NaN is hashed as 0, and values too large for an integer are held at 2^62 or -2^62.
    EXPECT_EQ(hashPoint(nan, 1e30f, -1e30f, 3), hashPoint(0, 0x1p62f, -0x1p62f, 3));
}

TEST(GradientNoise, GradientIndexIsTheSliceModuloTwelve) {
    // The loop covers all 65536 values a slice can have, so the shortcut for the remainder is
    // proven rather than sampled.
    for (uint32_t slice = 0; slice <= 0xFFFFu; ++slice)
        for (int channel = 0; channel < 3; ++channel) {
            // Other bits set around the slice must not leak into it.
            const uint64_t around = hashMix(slice) & ~(uint64_t{0xFFFF} << (16 * channel));
            // Channel k reads bits 16k to 16k + 15 of the hash, which lets one hash serve three
            // channels. A slice of 13 must give gradient 1.
            const uint64_t hash = around | (uint64_t{slice} << (16 * channel));
            ASSERT_EQ(detail::gradientIndex(hash, channel), slice % 12u)
                << "slice " << slice << " channel " << channel;
        }
}

// Lattice noise written corner by corner with the division's remainder, in the operation order
// of the four-lane code: what the lanes must reproduce bit for bit.
float serialLatticeNoise(const Vec3f& p, uint64_t seed, int channel) {
    // Each axis splits into the cell below the coordinate and the fraction inside that cell.
    const detail::LatticeAxis a[3] = {detail::latticeAxis(p.x), detail::latticeAxis(p.y),
                                      detail::latticeAxis(p.z)};
    float corner[8];
    for (int c = 0; c < 8; ++c) {
        const int b[3] = {c & 1, (c >> 1) & 1, (c >> 2) & 1};
        const uint64_t hash =
            latticeHash(a[0].cell + b[0], a[1].cell + b[1], a[2].cell + b[2], seed);
        const float* g = detail::kGradients[((hash >> (16 * channel)) & 0xFFFFu) % 12u];
        float d[3];
        // The offset is measured from the corner itself: with fraction 0.25 the near corner gives
        // 0.25 and the far one -0.75.
        for (int k = 0; k < 3; ++k)
            d[k] = b[k] == 0 ? a[k].fraction : a[k].fraction - 1.0f;
        // The brackets fix the order of the additions. Float addition is not associative, and
        // another order could change the last bit and fail the comparison.
        corner[c] = (g[0] * d[0] + g[1] * d[1]) + g[2] * d[2];
    }
    return detail::trilinear(corner, detail::fade(a[0].fraction), detail::fade(a[1].fraction),
                             detail::fade(a[2].fraction));
}

float serialFbm(const Vec3f& p, uint64_t seed, int32_t octaves, int channel) {
    float sum = 0.0f;
    float norm = 0.0f;
    float amplitude = 1.0f;
    float scale = 1.0f;
    // At least one octave always runs, so norm is never zero at the division.
    for (int32_t i = 0; i < std::max(octaves, 1); ++i) {
        // The amplitude halves and the position scale doubles per octave, both exact for floats,
        // so the steps bring in no rounding of their own.
        sum += amplitude * serialLatticeNoise(p * scale, hashCombine(seed, uint64_t(i)), channel);
        norm += amplitude;
        amplitude *= 0.5f;
        scale *= 2.0f;
    }
    return sum / norm;
}

// Equal bits, any NaN matching any NaN: which NaN an operation passes on depends on how the
// compiler orders its operands.
::testing::AssertionResult sameBits(float expected, float actual) {
    // Comparing bits also tells 0 from -0, which == would treat as equal.
    if (std::bit_cast<uint32_t>(expected) == std::bit_cast<uint32_t>(actual) ||
        (std::isnan(expected) && std::isnan(actual)))
        return ::testing::AssertionSuccess();
    // Hexadecimal output shows every bit, where decimal text could print two different floats
    // alike.
    return ::testing::AssertionFailure() << std::hexfloat << expected << " != " << actual;
}

TEST(GradientNoise, LanesMatchTheSerialNoiseBitForBit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Besides small whole numbers these include 2^24, above which not every whole number is a
    // float, and -2^31, the lowest 32-bit integer.
    const float whole[] = {0.0f, -0.0f, 1.0f, -1.0f, 7.0f, -13.0f, 16777216.0f, -2147483648.0f};
    // The list includes tiny values around zero, where the distance from -1e-30 to the whole
    // number below rounds to 1, the largest float below 2^31, and 2^63, the first value past the
    // signed 64-bit range.
    std::vector<float> coordinates = {0.37f,         -1.61f,  2.83f,   0.5f,    -0.5f,   1e-30f,
                                      -1e-30f,       123.25f, -77.75f, 4096.1f, -1e6f,   3.5e7f,
                                      2147483520.0f, 1e10f,   -3e12f,  1e20f,   0x1p63f, nan};
    for (const float w : whole) // lattice boundaries and one float either side
        for (const float v : {w, std::nextafter(w, 1e30f), std::nextafter(w, -1e30f)})
            coordinates.push_back(v);
    // Odd i gives values within 100 of zero and even i within 150000, where fewer bits are left
    // for the fraction.
    for (uint64_t i = 0; i < 300; ++i)
        coordinates.push_back((unitFloat(hashMix(i)) - 0.5f) * (i % 2 ? 200.0f : 3e5f));
    for (std::size_t i = 0; i < coordinates.size(); ++i)
        for (const float frequency : {1.0f, 0.37f, 2.0f, 10.0f}) {
            // The steps 7 and 13 share no factor with the 342 coordinates, so each coordinate
            // appears once on every axis for each frequency, in varying company.
            const Vec3f p = Vec3f{coordinates[i], coordinates[(i * 7 + 3) % coordinates.size()],
                                  coordinates[(i * 13 + 5) % coordinates.size()]} *
                            frequency;
            // No bits, few bits and all bits set.
            for (const uint64_t seed : {uint64_t{0}, uint64_t{42}, ~uint64_t{0}}) {
                ASSERT_TRUE(sameBits(serialLatticeNoise(p, seed, 0), gradientNoise(p, seed)))
                    << p << " seed " << seed;
                const Vec3f three = latticeNoise(p, seed, 3);
                for (int channel = 1; channel < 3; ++channel)
                    ASSERT_TRUE(sameBits(serialLatticeNoise(p, seed, channel),
                                         channel == 1 ? three.y : three.z))
                        << p << " seed " << seed << " channel " << channel;
                // The count 0 checks that both versions fall back to one octave.
                for (const int32_t octaves : {0, 1, 2, 4, 8}) {
                    ASSERT_TRUE(
                        sameBits(serialFbm(p, seed, octaves, 0), fbmNoise(p, seed, octaves)))
                        << p << " seed " << seed << " octaves " << octaves;
                    // The z component is compared, as the scalar fbm above already covers channel
                    // 0.
                    const Vec3f vector = vectorFbmNoise(p, seed, octaves);
                    ASSERT_TRUE(sameBits(serialFbm(p, seed, octaves, 2), vector.z))
                        << p << " seed " << seed << " octaves " << octaves;
                }
            }
        }
}

TEST(GradientNoise, SameResultsAtAnyThreadCount) {
    const std::size_t n = 20000;
    // parallelFor takes no thread count, so it must be set beforehand, and the setting stays in
    // force after the lambda returns.
    const auto sampleAll = [&](std::size_t threads) {
        setThreadCount(threads);
        std::vector<float> out(n);
        parallelFor(
            0, n,
            [&](std::size_t i) {
                const float t = static_cast<float>(i) * 0.013f;
                // Each index writes its own element of a vector sized in advance, so the threads
                // need no lock.
                out[i] = fbmNoise({t, 0.5f * t, -t}, kSeed, 4);
            },
            64);
        return out;
    };
    const std::vector<float> one = sampleAll(1);
    // Exact equality is expected: a sample depends on its index alone and not on how the range is
    // divided.
    for (const std::size_t threads : {2, 8})
        EXPECT_EQ(sampleAll(threads), one) << threads << " threads";
    // The run with 0 comes last, so the tests that follow are not left with the fixed count of 8.
    const std::vector<float> all = sampleAll(0);
    EXPECT_EQ(one, all);
}

} // namespace
} // namespace velloran
