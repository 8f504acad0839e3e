/*
 * Checks the packing of a distance sample into one 64-bit word: a signed distance in quanta, an
 * unsigned distance as a half float rounded up, and an octahedral normal. The pieces are tested
 * first, namely rounding, half conversion and normals, and then whole words. Two properties matter
 * beyond accuracy: a packed word must stay below the reserved state words, and decoding must
 * preserve order so that stored bits can be compared directly.
 */
#include "mesh/detail/distanceFieldEncoding.h"

#include "mesh/tests/infinity.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace velloran::detail {
namespace {

using testkit::inf;

// Every half-way value the encodings meet and its two neighbours, whole numbers, and a spread of
// values in each power-of-two range, both signs: the inline rounding is std::lround's.
TEST(DistanceFieldEncoding, RoundingMatchesTheLibrary) {
    // 0.49999997 catches rounding done by adding 0.5, because that float sum becomes 1 while the
    // right answer is 0. 8388607.5 is the largest float with a fractional part, and 2e9 still fits
    // in 32 bits.
    std::vector<float> values = {0.0f, -0.0f, 0.49999997f, -0.49999997f, 8388607.5f, 2e9f};
    for (int k = -33000; k <= 33000; ++k) {
        const float half = static_cast<float>(k) + 0.5f;
        for (const float x :
             {half, std::nextafter(half, -inf), std::nextafter(half, inf), static_cast<float>(k)})
            values.push_back(x);
    }
    // Exponents stop at 30, so magnitudes stay below 2^31 and fit even a 32-bit long.
    for (int e = -30; e < 31; ++e)
        for (int m = 0; m < 4096; ++m) {
            const float x = std::ldexp(1.0f + static_cast<float>(m) / 4096.0f, e);
            values.push_back(x);
            values.push_back(-x);
        }
    for (const float x : values)
        ASSERT_EQ(roundHalfAway(x), std::lround(x)) << x;
}

TEST(DistanceFieldEncoding, HalvesRoundUp) {
    struct Case {
        float value;
        uint16_t half;
    };
    // Positive values too small for a normal half rise to 0x0400, which is 2^-14. Zero and
    // negatives give 0, and NaN gives infinity, 0x7C00. So does 65000, although the largest finite
    // half is 65504.
    const Case cases[] = {
        {1.0f, 0x3C00},
        {std::nextafter(1.0f, 2.0f), 0x3C01},
        {1e-9f, 0x0400},
        {0.0f, 0},
        {-1.0f, 0},
        {70000.0f, 0x7C00},
        {std::numeric_limits<float>::quiet_NaN(), 0x7C00},
        {0x1p-14f, 0x0400},
        {65000.0f, 0x7C00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(halfRoundedUp(c.value), c.half) << c.value;
}

TEST(DistanceFieldEncoding, HalfIsTheSmallestNotBelowTheValue) {
    // Every value from 2^-14 up to 60000 decodes to a half not below it, and the next half down
    // lies below it.
    for (float x = 0x1p-14f; x < 60000.0f; x *= 1.0137f) {
        const uint16_t h = halfRoundedUp(x);
        EXPECT_GE(halfToFloat(h), x);
        // At x = 2^-14 the half is 0x0400 and the one below it, 0x03FF, is subnormal, so the
        // decoder has to handle subnormals for this to hold.
        EXPECT_LT(halfToFloat(static_cast<uint16_t>(h - 1)), x) << x;
    }
}

TEST(DistanceFieldEncoding, HalvesAboveTheLargestFiniteReadAsInfinity) {
    // IEEE halves would read 0x7C01 and 0xFFFF as NaN. Reading them as infinity keeps decoding
    // ordered over all 16 bits, since a NaN would fail every comparison.
    for (const uint16_t h : {uint16_t{0x7C00}, uint16_t{0x7C01}, uint16_t{0xFFFF}})
        EXPECT_EQ(halfToFloat(h), inf) << h;
    EXPECT_EQ(halfToFloat(0x7BFF), 65504.0f);
    EXPECT_EQ(halfToFloat(0x0001), 0x1p-24f);
}

TEST(DistanceFieldEncoding, OctahedralRoundTripsOfAxesAndDiagonals) {
    const Vec3f directions[] = {{1, 0, 0},
                                {-1, 0, 0},
                                {0, 1, 0},
                                {0, -1, 0},
                                {0, 0, 1},
                                {0, 0, -1},
                                {0.6f, -0.48f, -0.64f},
                                {-0.36f, 0.48f, 0.8f}};
    for (const Vec3f& n : directions) {
        const auto uv = encodeOctahedral(n);
        // The decoded vector need not have unit length, so it is normalized before comparing.
        // Directions with negative z exercise the folded lower half of the octahedron.
        const Vec3f back = normalized(decodeOctahedral(uv[0], uv[1]));
        EXPECT_NEAR(back.x, n.x, 1e-4f);
        EXPECT_NEAR(back.y, n.y, 1e-4f);
        EXPECT_NEAR(back.z, n.z, 1e-4f);
    }
}

TEST(DistanceFieldEncoding, ZeroAndNonFiniteNormalsStoreZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The projection divides by |x| + |y| + |z|, which is 0, NaN or infinity for these normals, so
    // they need a fixed result.
    for (const Vec3f& n : {Vec3f{}, Vec3f{nan, 0, 1}, Vec3f{inf, 0, 0}}) {
        const auto uv = encodeOctahedral(n);
        EXPECT_EQ(uv[0], 0);
        EXPECT_EQ(uv[1], 0);
    }
}

TEST(DistanceFieldEncoding, NoSurfaceWordDecodesToInfinityUp) {
    EXPECT_EQ(sampleSignedDistance(kSampleNoSurface, 0.25f), inf);
    EXPECT_EQ(sampleUnsignedDistance(kSampleNoSurface), inf);
    const Vec3f n = sampleNormal(kSampleNoSurface);
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_EQ(n.z, 1.0f);
}

TEST(DistanceFieldEncoding, SampleWordsKeepTheirFieldsAndStayBelowTheReservedWords) {
    const float quantum = 0.001f;
    struct Case {
        float signedDistance;
        float expected;
    };
    // With a quantum of 0.001, 0.0123 is stored as 12 and reads back as 0.012, within half a
    // quantum. 40 would need 40000 quanta, more than 16 signed bits hold, so it becomes infinity
    // with its sign kept.
    const Case cases[] = {{0.0123f, 0.0123f}, {-0.5f, -0.5f}, {40.0f, inf}, {-40.0f, -inf}};
    for (const Case& c : cases) {
        const uint64_t word = packSampleWord(quantizeSignedDistance(c.signedDistance, quantum),
                                             halfRoundedUp(2.0f), encodeOctahedral({0, 0, -1}));
        EXPECT_LT(word, kSampleBeingComputed);
        const float decoded = sampleSignedDistance(word, quantum);
        // The difference of two equal infinities is NaN, so a tolerance means nothing for them and
        // they are compared exactly.
        if (std::isinf(c.expected))
            EXPECT_EQ(decoded, c.expected);
        else
            EXPECT_NEAR(decoded, c.expected, quantum / 2) << c.expected;
        EXPECT_EQ(sampleUnsignedDistance(word), 2.0f);
        EXPECT_NEAR(normalized(sampleNormal(word)).z, -1.0f, 1e-4f);
    }
    // The largest word a sample can hold: every field at its extreme.
    const uint64_t largest = packSampleWord(-1, 0x7C00, {-1, -1});
    EXPECT_LT(largest, kSampleBeingComputed);
}

// A cell's first decisions take its extremes on the stored bits, which holds only while both
// decodings never decrease: every stored value, at the quanta of a fine and a coarse field.
TEST(DistanceFieldEncoding, DecodingsNeverDecreaseSoExtremesMayBeTakenOnTheBits) {
    // The counter is wider than the stored type; a uint16_t would wrap to 0 and never end the
    // loop.
    for (uint32_t h = 1; h <= 0xFFFFu; ++h)
        ASSERT_LE(halfToFloat(uint16_t(h - 1)), halfToFloat(uint16_t(h))) << std::hex << h;
    for (const float quantum : {1e-4f, 0.25f * 8.0f / 32767.0f, 3.0f})
        for (int32_t q = -32767; q <= 32767; ++q)
            ASSERT_LE(quantaToDistance(int16_t(q - 1), quantum),
                      quantaToDistance(int16_t(q), quantum))
                << q << " at quantum " << quantum;
}

} // namespace
} // namespace velloran::detail
