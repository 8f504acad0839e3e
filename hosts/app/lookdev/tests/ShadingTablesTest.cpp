/*
 * Checks the tables computed for shading: reflection, skin diffusion, blur taps, light wrapped
 * round curved skin, and fine detail normals. Most are held to properties such as range, symmetry,
 * order and sum, while the detail hash is compared with exact numbers. The strip tests belong
 * together: makeDiffusionStripTable builds a rising energy table, lookup reads it with
 * interpolation, and slabEnergy combines lookups into the energy between two positions. Degenerate
 * sizes and distances are tested too, and must give empty, zero or clamped results instead of NaN.
 */
#include "app/lookdev/ShadingTables.h"

#include "app/lookdev/SurfaceMaterial.h"
#include "app/lookdev/detail/skinDetailHeights.h"
#include "strands/tests/vec3Expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velloran::app {
namespace {

const Vec3f skinMeanFreePathMm{3.67f, 1.37f, 0.68f};
const Vec3f defaultSkinMeanFreePath = SurfaceMaterial{}.sssMeanFreePath;

TEST(ShadingTablesBrdf, IsDeterministicAndWithinTheUnitRange) {
    const std::vector<float> table = brdfLookupTable(64, 128);
    ASSERT_EQ(table.size(), 2u * 64 * 64);
    // A second build must match bit for bit, so the samples may not depend on a random state that
    // changes between calls.
    EXPECT_EQ(brdfLookupTable(64, 128), table);
    for (const float v : table) {
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
    // Smooth surfaces seen head-on reflect little beyond F0, much at grazing angles (B).
    const auto at = [&](int row, int column, int k) { return table[2 * (64 * row + column) + k]; };
    // Each texel holds two floats, A then B. Rows run from smooth to rough and columns from
    // grazing to head-on, so row 0, column 63 is a smooth surface seen head-on.
    EXPECT_GT(at(0, 63, 0), 0.9f);
    EXPECT_LT(at(0, 63, 1), 0.05f);
    EXPECT_GT(at(0, 0, 1), at(0, 63, 1));
    // Rough surfaces lose energy to the visibility term.
    EXPECT_LT(at(63, 32, 0) + at(63, 32, 1), at(0, 32, 0) + at(0, 32, 1));
    EXPECT_TRUE(brdfLookupTable(0, 128).empty());
    // A zero second argument still gives the full 2 x 2 x 2 = 8 floats, each of them zero rather
    // than the NaN of a division by zero.
    EXPECT_EQ(brdfLookupTable(2, 0), std::vector<float>(8, 0.0f));
}

TEST(ShadingTablesProfile, ProfileAndTransmittance) {
    // R(r) = (e^(-r/3d) + e^(-r/d)) / (8 pi d r).
    const Vec3f d{1.0f, 2.0f, 0.5f};
    const Vec3f r = diffusionProfile(1.5f, d);
    const auto expected = [](float radius, float dc) {
        // 25.132742 is 8 pi.
        return (std::exp(-radius / (3 * dc)) + std::exp(-radius / dc)) / (25.132742f * dc * radius);
    };
    EXPECT_TRUE(vec3Near(r, {expected(1.5f, 1), expected(1.5f, 2), expected(1.5f, 0.5f)}, 1e-6f));
    // The formula divides by both the radius and the mean free path, so zero for both must be
    // caught to stay finite.
    EXPECT_TRUE(std::isfinite(diffusionProfile(0.0f, {0, 0, 0}).x));
    EXPECT_TRUE(vec3Near(diffusionTransmittance(1.0f, d),
                         {std::exp(-1.0f), std::exp(-0.5f), std::exp(-2.0f)}, 1e-6f));
    // A negative depth counts as zero and lets the full light through, while a zero mean free path
    // lets none through.
    EXPECT_EQ(diffusionTransmittance(-3.0f, d), (Vec3f{1, 1, 1}));
    EXPECT_EQ(diffusionTransmittance(1.0f, {0, 0, 0}), (Vec3f{0, 0, 0}));
}

TEST(ShadingTablesStrip, RisesFromZeroToAboutOne) {
    // The radius is far beyond the mean free paths, so the last entry has gathered nearly the
    // whole energy and must be close to 1 in each channel.
    const DiffusionStripTable table = makeDiffusionStripTable(skinMeanFreePathMm, 20000.0f, 2048);
    ASSERT_EQ(table.values.size(), 2048u);
    EXPECT_EQ(table.maxRadius, 20000.0f);
    EXPECT_EQ(table.values.front(), Vec3f{});
    EXPECT_TRUE(vec3Near(table.values.back(), {1, 1, 1}, 0.01f));
    for (std::size_t k = 1; k < table.values.size(); ++k) {
        ASSERT_GE(table.values[k].x, table.values[k - 1].x) << k;
        ASSERT_GE(table.values[k].z, table.values[k - 1].z) << k;
    }
    // A shorter mean free path keeps more of its energy near the line.
    const DiffusionStripTable near = makeDiffusionStripTable(skinMeanFreePathMm, 60.0f, 256);
    const Vec3f at2 = near.lookup(2.0f);
    EXPECT_GT(at2.z, at2.y);
    EXPECT_GT(at2.y, at2.x);
    // A count below two is raised to two, so there is an interval to interpolate in.
    EXPECT_EQ(makeDiffusionStripTable(skinMeanFreePathMm, 10.0f, 0).values.size(), 2u);
}

TEST(ShadingTablesStrip, LookupInterpolatesAndClamps) {
    // Three entries over a radius of 10 lie 5 apart, so 2.5 is halfway between the first two and
    // 7.5 halfway between the last two. Past either end the nearest entry is returned.
    const DiffusionStripTable table{10.0f, {{0, 0, 0}, {0.5f, 1, 2}, {1, 2, 4}}};
    EXPECT_EQ(table.lookup(0.0f), Vec3f{});
    EXPECT_TRUE(vec3Near(table.lookup(2.5f), {0.25f, 0.5f, 1}, 1e-6f));
    EXPECT_TRUE(vec3Near(table.lookup(7.5f), {0.75f, 1.5f, 3}, 1e-6f));
    EXPECT_EQ(table.lookup(10.0f), (Vec3f{1, 2, 4}));
    EXPECT_EQ(table.lookup(1e9f), (Vec3f{1, 2, 4}));
    EXPECT_EQ(table.lookup(-1.0f), Vec3f{});
    // NaN fails ordinary range comparisons, so it needs a path that ends at the first entry before
    // it is turned into an index. The empty table below must not be indexed at all.
    EXPECT_EQ(table.lookup(NAN), Vec3f{});
    EXPECT_EQ(DiffusionStripTable{}.lookup(1.0f), Vec3f{});
}

TEST(ShadingTablesStrip, SlabEnergyIsAntisymmetric) {
    const DiffusionStripTable table = makeDiffusionStripTable(skinMeanFreePathMm, 60.0f, 512);
    // The slabs lie across the centre line, start on it, or sit to one side. The last reaches to
    // 80, beyond the table's radius of 60, where lookup clamps.
    const struct { float a, b; } slabs[] = {{-3, 5}, {0, 2}, {1, 4}, {-60, 60}, {-80, -10}};
    for (const auto& s : slabs) {
        SCOPED_TRACE(s.a);
        const Vec3f forward = slabEnergy(table, s.a, s.b);
        // Swapping the bounds must flip the sign exactly, without a tolerance.
        EXPECT_EQ(slabEnergy(table, s.b, s.a), -forward);
        EXPECT_GT(forward.x, 0.0f);
    }
    // A slab from -x to x holds what lookup(x) gives, so the table stores the energy within x on
    // both sides of the line.
    for (const float x : {0.0f, 0.7f, 13.0f, 60.0f})
        EXPECT_TRUE(vec3Near(slabEnergy(table, -x, x), table.lookup(x), 1e-6f));
    // Neighbouring slabs add up to the slab that spans them, so cutting a surface into pieces
    // neither gains nor loses energy.
    EXPECT_TRUE(vec3Near(slabEnergy(table, -1.0f, 2.0f),
                         slabEnergy(table, -1.0f, 0.0f) + slabEnergy(table, 0.0f, 2.0f), 1e-6f));
}

TEST(ShadingTablesKernel, TapsAreOddSymmetricAndNormalised) {
    const Vec3f d = defaultSkinMeanFreePath;
    const float range = 5.0f * d.x;
    // An even count goes up to the next odd one and anything below 3 becomes 3, which leaves a
    // centre tap and one at each end: 30 gives 31 and -4 gives 3.
    const struct { int asked, taps; } counts[] = {{31, 31}, {30, 31}, {1, 3}, {0, 3}, {-4, 3}};
    for (const auto& [asked, taps] : counts) {
        SCOPED_TRACE(asked);
        const std::vector<SssTap> kernel = sssKernel(asked, d, range);
        ASSERT_EQ(kernel.size(), static_cast<std::size_t>(taps));
        // The middle tap sits exactly on the shaded point; with 31 taps it is index 15.
        EXPECT_EQ(kernel[taps / 2].offset, 0.0f);
        EXPECT_EQ(kernel.front().offset, -range);
        EXPECT_EQ(kernel.back().offset, range);
        Vec3f sum;
        for (int i = 0; i < taps; ++i) {
            EXPECT_NEAR(kernel[i].offset, -kernel[taps - 1 - i].offset, 1e-6f * range);
            sum += kernel[i].weight;
        }
        EXPECT_TRUE(vec3Near(sum, {1, 1, 1}, 1e-5f));
    }
    // Denser near the centre, where the weights are largest; blue scatters least.
    const std::vector<SssTap> kernel = sssKernel(31, d, range);
    EXPECT_LT(kernel[16].offset - kernel[15].offset, kernel[30].offset - kernel[29].offset);
    EXPECT_GT(kernel[15].weight.z, kernel[15].weight.x);
    EXPECT_GT(kernel[15].weight.x, kernel[0].weight.x);
}

TEST(ShadingTablesKernel, ZeroRangeGivesZeroWeightsNotNan) {
    // A zero range puts the taps at the same offset. The weights are then zero, so here they do
    // not add up to 1 as in the test above.
    for (const SssTap& tap : sssKernel(31, defaultSkinMeanFreePath, 0.0f)) {
        EXPECT_EQ(tap.offset, 0.0f);
        EXPECT_EQ(tap.weight, Vec3f{});
    }
}

TEST(ShadingTablesSkin, FlatRowFollowsTheCosineAndCurvedRowsWrapLight) {
    constexpr int columns = 128, rows = 64;
    const std::vector<float> table = preintegratedSkinTable(columns, rows, 256);
    ASSERT_EQ(table.size(), 3u * columns * rows);
    const auto at = [&](int row, int column, int c) {
        return table[3 * (row * columns + column) + c];
    };
    bool wrapped = false;
    for (int j = 0; j < columns; ++j) {
        // Columns are sampled at texel centres from -1 to 1: column 0 is at -0.992 and column 127
        // at 0.992. Column 56, used below, is at -0.117, just past the edge of the lit side.
        const float nDotL = (j + 0.5f) * 2.0f / columns - 1.0f;
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(at(0, j, c), std::max(nDotL, 0.0f), 0.01f) << j;
            ASSERT_GE(at(rows - 1, j, c), 0.0f);
            ASSERT_LE(at(rows - 1, j, c), 1.0f);
        }
        // Set once a column facing away from the light still has red light in the most curved row.
        wrapped = wrapped || (nDotL < 0.0f && at(rows - 1, j, 0) > 0.01f);
    }
    EXPECT_TRUE(wrapped);
    // Red scatters furthest, so it wraps most.
    EXPECT_GT(at(rows - 1, columns / 2 - 8, 0), at(rows - 1, columns / 2 - 8, 2));
    EXPECT_TRUE(preintegratedSkinTable(0, 4, 8).empty());
}

TEST(ShadingTablesDetail, NormalsAreUnitAndTileAcrossTheEdges) {
    constexpr int size = 64;
    const std::vector<float> heights = detail::skinDetailHeights(size, 7);
    const std::vector<float> normals = skinDetailNormals(size, 7);
    ASSERT_EQ(heights.size(), static_cast<std::size_t>(size * size));
    ASSERT_EQ(normals.size(), 3u * size * size);
    EXPECT_EQ(skinDetailNormals(size, 7), normals);
    EXPECT_NE(skinDetailNormals(size, 8), normals);
    const auto h = [&](int x, int y) { return heights[y * size + x]; };
    const auto normalAt = [&](int x, int y) {
        const float* p = &normals[3 * (y * size + x)];
        // Normals are stored as values from 0 to 1, so 2p - 1 brings a component back to the range
        // -1 to 1.
        return Vec3f{2 * p[0] - 1, 2 * p[1] - 1, 2 * p[2] - 1};
    };
    for (int y = 0; y < size; ++y) {
        SCOPED_TRACE(y);
        // Adding size - 1 instead of subtracting 1 keeps the left side of the modulo from going
        // negative: row 0 gives 63.
        const int down = (y + size - 1) % size, up = (y + 1) % size;
        // Column 0 takes its left neighbour from the last column, and the last its right
        // neighbour from column 0.
        const Vec3f first =
            normalized({-1.5f * (h(1, y) - h(size - 1, y)), -1.5f * (h(0, up) - h(0, down)), 1.0f});
        const Vec3f last = normalized({-1.5f * (h(0, y) - h(size - 2, y)),
                                       -1.5f * (h(size - 1, up) - h(size - 1, down)), 1.0f});
        EXPECT_TRUE(vec3Near(normalAt(0, y), first, 1e-6f));
        EXPECT_TRUE(vec3Near(normalAt(size - 1, y), last, 1e-6f));
        // Walking the diagonal tests one texel in each row and column for unit length, away from
        // the edges too.
        EXPECT_NEAR(length(normalAt(y, y)), 1.0f, 1e-5f);
    }
    EXPECT_TRUE(skinDetailNormals(0, 7).empty());
}

TEST(ShadingTablesDetail, LatticeHashWrapsAt32Bits) {
    // The salt of octave 3 is 3 x 2048144777 mod 2^32; the hash stays in [0, 1].
    EXPECT_EQ(detail::detailOctaveSalt(3), 1849467035u);
    for (const uint32_t seed : {0u, 7u, 0xFFFFFFFFu}) {
        const float v = detail::detailLatticeValue(63, 63, seed, detail::detailOctaveSalt(3));
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    // Values worked out with 64-bit integers masked to 32 bits.
    EXPECT_EQ(detail::detailLatticeValue(5, 9, 7, detail::detailOctaveSalt(3)),
              4851989.0f / 16777215.0f);
    EXPECT_EQ(detail::detailLatticeValue(255, 255, 7, detail::kDetailPoreSalt),
              7948992.0f / 16777215.0f);
    // Pores are the lattice values above 0.985: about 1.5 % of the texels, 0.6 deep.
    int pores = 0;
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            pores += detail::detailLatticeValue(x, y, 7, detail::kDetailPoreSalt) > 0.985;
    // 1.5 % of 65536 texels is about 983, and the bounds leave room for the chance of one seed.
    EXPECT_GT(pores, 700);
    EXPECT_LT(pores, 1300);
}

} // namespace
} // namespace velloran::app
