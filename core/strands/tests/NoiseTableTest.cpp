/*
 * Checks a noise table that keeps lattice data between samples and so depends on the order in
 * which it is used. Its values are compared with vectorFbmNoise within a tolerance, and bit for
 * bit with a reference that looks up its cells afresh. The walks are chosen to reuse cells, to
 * leave them and to jump, since an outdated cache would show as a wrong value. Sampling a whole
 * run along z has to give the same bits as sampling its points one by one.
 */
#include "strands/NoiseTable.h"

#include "strands/GradientNoise.h"
#include "strands/detail/latticeGradients.h"
#include "strands/hash.h"
#include "vec3Expect.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <random>
#include <vector>

namespace velloran {
namespace {

// Shared by the tables and the reference functions, which agree only if they use the same seed.
constexpr uint64_t kTableSeed = 99;

TEST(NoiseTable, ClampsTheOctaveCount) {
    struct Case {
        int32_t octaves;
        int32_t expected;
    };
    // Octave counts are held to 1..8: 12 becomes 8, while 0 and -4 become 1.
    for (const Case c : {Case{12, 8}, Case{0, 1}, Case{-4, 1}, Case{5, 5}})
        EXPECT_EQ(NoiseTable(kTableSeed, c.octaves).octaveCount(), c.expected) << c.octaves;
    const float weights[] = {0.5f, 0.0f, 2.0f};
    const NoiseTable weighted(kTableSeed, 3, weights);
    // A weight of 0 is kept as given and not mistaken for a missing one. Without a weight array
    // each octave weighs 1.
    EXPECT_EQ(weighted.weight(1), 0.0f);
    EXPECT_EQ(weighted.weight(2), 2.0f);
    EXPECT_EQ(NoiseTable(kTableSeed, 3).weight(0), 1.0f);
}

TEST(NoiseTable, SamplesMatchVectorFbm) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> coord(-20.0f, 20.0f);
    std::vector<Vec3f> zWalk, diagonal, scattered;
    for (int i = 0; i < 300; ++i) {
        const float t = static_cast<float>(i);
        zWalk.push_back({1.3f, -0.7f, 0.037f * t});
        diagonal.push_back({0.011f * t, 0.023f * t, -0.031f * t});
        scattered.push_back({coord(rng), coord(rng), coord(rng)});
    }
    const float weights[] = {1.0f, 0.0f, 0.6f, 0.3f, 1.0f, 0.5f, 0.25f, 1.0f};
    struct Case {
        const char* name;
        const std::vector<Vec3f>* walk;
        int32_t octaves;
        const float* weights;
        int32_t reference;
    };
    // The last field is the octave count after clamping, which is passed to vectorFbmNoise in
    // place of the requested one. A table asked for 12 octaves is thus compared with 8.
    const Case cases[] = {
        {"z walk", &zWalk, 4, nullptr, 4},
        {"z walk weighted", &zWalk, 8, weights, 8},
        {"diagonal", &diagonal, 3, weights, 3},
        {"scattered", &scattered, 5, nullptr, 5},
        {"12 octaves use 8", &zWalk, 12, nullptr, 8},
        {"0 octaves use 1", &diagonal, 0, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoiseTable table(kTableSeed, c.octaves, c.weights);
        for (const Vec3f& p : *c.walk)
            ASSERT_TRUE(vec3Near(table.sample(p),
                                 vectorFbmNoise(p, kTableSeed, c.reference, c.weights), 1e-6f))
                << p;
    }
}

TEST(NoiseTable, NaNSampleLeavesTheCachesUsable) {
    NoiseTable table(kTableSeed, 3);
    const Vec3f p{0.4f, 0.6f, 0.2f};
    const Vec3f before = table.sample(p);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    table.sample({nan, nan, nan});
    // Here x is valid and y is not, so the caches meet a position that is only partly NaN.
    table.sample({0.4f, nan, 0.7f});
    EXPECT_TRUE(vec3Near(table.sample(p), before, 0));
    // The column is the same but z has moved from 0.2 to 0.9. That stays in the first octave's
    // cell, yet in the second z goes from 0.4 to 1.8 and enters the next one, so kept and new
    // cells are both used after the NaN.
    EXPECT_TRUE(vec3Near(table.sample({0.4f, 0.6f, 0.9f}),
                         vectorFbmNoise({0.4f, 0.6f, 0.9f}, kTableSeed, 3), 1e-6f));
}

// The table's value as it was computed before its cells shared faces and its channels shared
// lanes: every cell looked up afresh, one channel at a time.
Vec3f referenceSample(const Vec3f& position, int32_t octaves, const float* weights) {
    using detail::Float4;
    Vec3f sum;
    float norm = 0.0f;
    float amplitude = 1.0f;
    float scale = 1.0f;
    // The octave count is not clamped here, so callers have to pass 1 to 8. With 0 the norm would
    // stay 0 and the final division would fail to give a number.
    for (int32_t i = 0; i < octaves; ++i) {
        const float weight = weights ? weights[i] : 1.0f;
        if (weight != 0.0f) {
            const Vec3f p = position * scale;
            const detail::LatticeAxis ax = detail::latticeAxis(p.x);
            const detail::LatticeAxis ay = detail::latticeAxis(p.y);
            const detail::LatticeAxis az = detail::latticeAxis(p.z);
            uint64_t hashes[8];
            latticeCornerHashes(ax.cell, ay.cell, az.cell,
                                hashCombine(kTableSeed, static_cast<uint64_t>(i)), hashes);
            const Float4 dx[2] = {detail::broadcast(ax.fraction),
                                  detail::broadcast(ax.fraction - 1.0f)};
            // The four lanes are the corners of one x side, with y changing fastest: (y0, z0),
            // (y1, z0), (y0, z1), (y1, z1). The z distances below follow the same order, and each
            // lane holds the distance from its own corner.
            const Float4 dy =
                detail::lanes(ay.fraction, ay.fraction - 1.0f, ay.fraction, ay.fraction - 1.0f);
            const float rz = az.fraction;
            const Float4 dz = detail::lanes(rz, rz, rz - 1.0f, rz - 1.0f);
            float out[3];
            // The three channels share the eight corner hashes, and k selects which gradients are
            // taken from them.
            for (int k = 0; k < 3; ++k) {
                Float4 half[2];
                for (int h = 0; h < 2; ++h) {
                    Float4 gx, gy, gz;
                    detail::gradientLanes(hashes,
                                          h == 0 ? detail::kLeftCorners : detail::kRightCorners, k,
                                          gx, gy, gz);
                    // The order of these additions matters, since float sums round differently
                    // when regrouped and the result is compared by its bits.
                    half[h] = (gx * dx[h] + gy * dy) + gz * dz;
                }
                out[k] = detail::trilinearLanes(
                    half[0], half[1], detail::broadcast(detail::fade(ax.fraction)),
                    detail::broadcast(detail::fade(ay.fraction)), detail::fade(rz));
            }
            sum += Vec3f{out[0], out[1], out[2]} * (weight * amplitude);
        }
        // The norm grows for skipped octaves too, so weights fade an octave without strengthening
        // the rest. With weights 1, 0, 0.6 the norm is 1 + 0.5 + 0.25 = 1.75, and the third octave
        // adds 0.6 * 0.25 = 0.15 of its noise.
        norm += amplitude;
        amplitude *= 0.5f;
        scale *= 2.0f;
    }
    return sum / norm;
}

// Stricter than comparing floats: 0 and -0 differ. It also lets a NaN match a NaN with the same
// bits, which an ordinary comparison never does.
bool sameBits(const Vec3f& a, const Vec3f& b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

TEST(NoiseTable, WalksGiveTheBitsOfCellsLookedUpAfresh) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coord(-300.0f, 300.0f);
    // The wrapping walk scales 2^63 by factors from -1 at i = 0 through 0 at i = 20 to 0.95 at i =
    // 39. Apart from 0, floats of that size have no fraction left.
    std::vector<Vec3f> up, down, strides, scattered, wrapping;
    for (int i = 0; i < 400; ++i) {
        const float t = static_cast<float>(i);
        // Up and down along z through many cells, a few samples per cell.
        up.push_back({412.37f, -81.2f, -3.1f + 0.29f * t});
        down.push_back({-7.5f, 0.25f, 40.0f - 0.29f * t});
        // Steps of more than one cell, and x or y moving now and then.
        strides.push_back({1.3f + (i % 50 == 0 ? t : 0.0f), -0.7f, 1.618034f * t});
        scattered.push_back({coord(rng), coord(rng), coord(rng)});
    }
    // Cells near the largest integers, where the next cell up wraps around.
    for (int i = 0; i < 40; ++i)
        wrapping.push_back({0.5f, 0.5f, 0x1p63f * (static_cast<float>(i) / 20.0f - 1.0f)});
    const float weights[] = {1.0f, 0.0f, 0.6f, 0.3f, 1.0f, 0.5f, 0.25f, 1.0f};
    struct Case {
        const char* name;
        const std::vector<Vec3f>* walk;
        int32_t octaves;
        const float* weights;
    };
    const Case cases[] = {
        {"up", &up, 2, nullptr},
        {"up, 8 weighted", &up, 8, weights},
        {"down", &down, 3, nullptr},
        {"strides", &strides, 4, weights},
        {"scattered", &scattered, 5, nullptr},
        {"wrapping", &wrapping, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One table serves the whole walk, so each sample meets the caches left by the one before.
        // A new table per point would test none of the reuse.
        NoiseTable table(kTableSeed, c.octaves, c.weights);
        for (const Vec3f& p : *c.walk)
            ASSERT_TRUE(sameBits(table.sample(p), referenceSample(p, c.octaves, c.weights))) << p;
    }
}

TEST(NoiseTable, SamplesAlongZAsPointByPoint) {
    const float weights[] = {1.0f, 0.0f, 0.6f, 0.3f};
    struct Case {
        const char* name;
        float x;
        float y;
        std::vector<float> z;
        int32_t octaves;
        const float* weights;
    };
    std::vector<float> rising, falling;
    for (int i = 0; i < 60; ++i) {
        rising.push_back(-2.3f + 0.17f * static_cast<float>(i));
        falling.push_back(500.0f - 0.41f * static_cast<float>(i));
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN in the middle checks that the values after it are still right, and the empty run that
    // a count of 0 is accepted.
    const Case cases[] = {
        {"rising", 412.37f, -81.2f, rising, 2, nullptr},
        {"falling, weighted", -7.5f, 0.25f, falling, 4, weights},
        {"NaN among them", 0.4f, 0.6f, {0.2f, nan, 0.9f, 1.7f}, 3, nullptr},
        {"none", 1.0f, 2.0f, {}, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two separate tables, so that neither call can profit from cells the other has looked up.
        NoiseTable together(kTableSeed, c.octaves, c.weights);
        NoiseTable single(kTableSeed, c.octaves, c.weights);
        // The same tables again for a second walk, so that warm caches are met too.
        for (int walk = 0; walk < 2; ++walk) {
            std::vector<Vec3f> out(c.z.size());
            together.sampleAlongZ(c.x, c.y, c.z.data(), c.z.size(), out.data());
            for (std::size_t k = 0; k < c.z.size(); ++k)
                ASSERT_TRUE(sameBits(out[k], single.sample({c.x, c.y, c.z[k]})))
                    << walk << ", " << k;
        }
    }
}

} // namespace
} // namespace velloran
