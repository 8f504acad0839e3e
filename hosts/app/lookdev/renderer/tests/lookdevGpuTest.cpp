/*
 * Checks the parts of the look-dev GPU helpers that need no device: dispatch sizes, resolution
 * scale, light selection, upload bookkeeping and table conversion. The expected values are either
 * written out as small tables of cases or recomputed from the source tables that the helpers
 * convert. No frame is begun here, so upload entries are inspected as plain descriptions.
 */
#include "app/lookdev/renderer/lookdevGpu.h"

#include "app/lookdev/ShadingTables.h"
#include "app/render/tests/renderFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace velloran::app {
namespace {

// Groups are the count divided by perGroup, rounded up, then folded into rows of 4096. 10000000
// items at 256 per group need 39063 groups, which take 10 rows. A count of zero still gives one
// group.
TEST(LookdevGpu, DispatchGridsCoverEveryGroupInRowsOf4096) {
    const struct {
        uint64_t count;
        uint32_t perGroup;
        DispatchGroups groups;
    } cases[] = {
        {0, 64, {1, 1}},
        {1, 64, {1, 1}},
        {65, 64, {2, 1}},
        {4096 * 64, 64, {4096, 1}},
        {4097 * 64, 64, {4096, 2}},
        {10000000, 256, {4096, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const DispatchGroups groups = dispatchGrid(c.count, c.perGroup);
        EXPECT_EQ(groups.x, c.groups.x);
        EXPECT_EQ(groups.y, c.groups.y);
        // The last row may be partly surplus: 4096 * 10 groups of 256 cover 10485760 items for
        // 10000000, so a shader has to cope with indices past the count.
        EXPECT_GE(uint64_t(groups.x) * groups.y * c.perGroup, c.count);
    }
}

// The expected counts are those of groups four voxels wide, rounded up, for each axis: 1 gives 1,
// 8 gives 2 and 9 gives 3.
TEST(LookdevGpu, VoxelGroupsAndViewBuffers) {
    const std::array<int32_t, 3> dims{1, 8, 9};
    EXPECT_EQ(voxelGroups(dims, 0), 1u);
    EXPECT_EQ(voxelGroups(dims, 1), 2u);
    EXPECT_EQ(voxelGroups(dims, 2), 3u);
    // Maps 0 to 3 give the next higher number, while map 4 gives 0.
    const int expected[] = {1, 2, 3, 4, 0};
    for (int map = 0; map < 5; ++map)
        EXPECT_EQ(viewBufferFor(map), expected[map]) << "map " << map;
}

// The scale applies to each axis, so cost follows its square: 48 ms needs a quarter of the pixels,
// and sqrt(12 / 48) is 0.5. For 500 ms the root would be about 0.15, which is held at 0.25. An
// average of 0 means nothing was measured, and only then do the points decide.
TEST(LookdevGpu, AdaptiveScaleAimsAt12Milliseconds) {
    const struct {
        const char* what;
        double averageMs;
        uint64_t points;
        QSize size;
        float scale;
    } cases[] = {
        {"48 ms measured", 48.0, 0, QSize(1920, 1080), 0.5f},
        {"12 ms measured", 12.0, 0, QSize(1920, 1080), 1.0f},
        {"500 ms measured", 500.0, 0, QSize(1920, 1080), 0.25f},
        {"3.2 M points at 1920 x 1080", 0.0, 3200000, QSize(1920, 1080), 0.35f},
        {"a measurement wins over the points", 12.0, 3200000, QSize(1920, 1080), 1.0f},
        {"nothing to draw", 0.0, 0, QSize(1920, 1080), 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(estimateAdaptiveScale(c.averageMs, c.points, c.size), c.scale);
    }
}

Light light(const char* name, bool enabled, bool shadows = true, float intensity = 1.0f) {
    Light l;
    l.name = name;
    l.enabled = enabled;
    l.shadows = shadows;
    l.intensity = intensity;
    return l;
}

// Setup order is kept and intensity plays no part. A disabled light takes up no slot, so "c" still
// gets in as the third, and "d" is dropped although it is enabled.
TEST(LookdevGpu, ActiveLightsAreTheFirstThreeEnabledOnes) {
    LightingSetup lighting;
    lighting.lights = {light("a", true), light("off", false), light("b", true), light("c", true),
                       light("d", true)};
    const std::vector<Light> active = activeLights(lighting);
    ASSERT_EQ(active.size(), 3u);
    EXPECT_EQ(active[0].name, "a");
    EXPECT_EQ(active[1].name, "b");
    EXPECT_EQ(active[2].name, "c");

    lighting.lights = {light("off", false), light("a", true)};
    ASSERT_EQ(activeLights(lighting).size(), 1u);
    EXPECT_EQ(activeLights(lighting)[0].name, "a");

    // A light needs both flags to cast shadows; a disabled one casts none even with shadows set.
    EXPECT_TRUE(lightCastsShadows(light("a", true, true)));
    EXPECT_FALSE(lightCastsShadows(light("a", true, false)));
    EXPECT_FALSE(lightCastsShadows(light("a", false, true)));
    EXPECT_TRUE(brighterLight(light("a", true, true, 2.0f), light("b", true, true, 1.0f)));
    // Equal intensities compare false, the strict ordering that standard sorting and maximum
    // algorithms require of a predicate.
    EXPECT_FALSE(brighterLight(light("a", true, true, 1.0f), light("b", true, true, 1.0f)));
}

// The destination rectangle and the source position are independent: each call names where its
// texels go, while the cursor alone decides which ones are taken and moves on by width times
// height. The calls therefore have to follow the order of the source data.
TEST(LookdevGpu, RowUploadsFollowTheCursor) {
    std::vector<float> source(4 * 20);
    std::iota(source.begin(), source.end(), 0.0f);
    RowUploads uploads;
    uploads.source = source;
    uploads.sourceStart = 100; // the source's first texel is texel 100 of the texture
    // A cursor of 102 against a start of 100 means reading begins at source texel 2.
    uploads.cursor = 102;
    appendRowUpload(uploads, 102, 0, 4, 1);
    appendRowUpload(uploads, 0, 1, 3, 2);
    appendRowUpload(uploads, 7, 3, 1, 1);
    appendRowUpload(uploads, 9, 3, 2, 1);
    // The cursor ends at 115, which is source texel 15 of 20, so no upload reads past the data.
    EXPECT_EQ(uploads.cursor, 102u + 4 + 6 + 1 + 2);
    const struct {
        QPoint destination;
        QSize size;
        uint64_t firstTexel; // of the source
    } expected[] = {
        {{102, 0}, {4, 1}, 2}, {{0, 1}, {3, 2}, 6}, {{7, 3}, {1, 1}, 12}, {{9, 3}, {2, 1}, 13}};
    ASSERT_EQ(uploads.entries.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QRhiTextureUploadEntry& entry = uploads.entries[i];
        EXPECT_EQ(entry.layer(), 0);
        EXPECT_EQ(entry.level(), 0);
        const QRhiTextureSubresourceUploadDescription& d = entry.description();
        EXPECT_EQ(d.destinationTopLeft(), expected[i].destination);
        EXPECT_EQ(d.sourceSize(), expected[i].size);
        // The 3 x 2 upload takes 6 consecutive texels, its second row following the first without
        // padding.
        const qsizetype texels = expected[i].size.width() * expected[i].size.height();
        ASSERT_EQ(d.data().size(), texels * 16);
        const float* floats = reinterpret_cast<const float*>(d.data().constData());
        // Source floats count up from 0, so texel n begins with 4n. The third upload is texel 12
        // alone and must hold 48 to 51.
        EXPECT_EQ(floats[0], float(4 * expected[i].firstTexel));
        EXPECT_EQ(floats[4 * texels - 1], float(4 * (expected[i].firstTexel + texels) - 1));
    }
}

// The table has two floats for each of 64 * 64 entries; they become red and green of a four-float
// texel, with blue 0 and alpha 1. Values are copied unchanged, so exact equality is right.
TEST(LookdevGpu, TheBrdfTableBecomesTexels) {
    const std::vector<float> table = brdfLookupTable(64, 128);
    const std::vector<float> texels = brdfLutTexels();
    ASSERT_EQ(texels.size(), 16384u);
    for (size_t k = 0; k < 4096; ++k) {
        // ASSERT stops at the first wrong texel instead of reporting thousands.
        ASSERT_EQ(texels[4 * k], table[2 * k]) << k;
        ASSERT_EQ(texels[4 * k + 1], table[2 * k + 1]) << k;
        ASSERT_EQ(texels[4 * k + 2], 0.0f) << k;
        ASSERT_EQ(texels[4 * k + 3], 1.0f) << k;
    }
}

TEST(LookdevGpu, TheDetailNormalsBecomeRoundedBytes) {
    // The conversion must use the same size and second argument as this call, or the bytes will
    // not match.
    const std::vector<float> normals = skinDetailNormals(256, 7);
    const QImage image = detailNormalImage();
    ASSERT_EQ(image.size(), QSize(256, 256));
    ASSERT_EQ(image.format(), QImage::Format_RGBA8888);
    for (int i = 0; i < 256; ++i) {
        const uchar* row = image.constScanLine(i);
        for (int j = 0; j < 256; ++j) {
            for (int c = 0; c < 3; ++c) {
                const float v = normals[3 * (size_t(i) * 256 + size_t(j)) + size_t(c)];
                // Adding a half before the floor rounds to nearest: 0.5 gives 128. The clamp keeps
                // 1.0 at 255 and stops values outside 0 to 1 from wrapping in a byte.
                const int expected = int(std::floor(std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f)));
                ASSERT_EQ(int(row[4 * j + c]), expected) << i << ", " << j << ", " << c;
            }
            ASSERT_EQ(int(row[4 * j + 3]), 255);
        }
    }
}

// The reporters return false, so a function that returns bool can log and fail in one statement.
// The whole list is compared, so an extra message or a changed order fails too.
TEST(LookdevGpu, ReportersLogTheirMessageWithTheLine) {
    CapturedMessages messages;
    EXPECT_FALSE(reportTargetsFailure(123));
    EXPECT_FALSE(reportVisibilityFailure(7));
    EXPECT_EQ(
        messages.ours(),
        QStringList({"Velloran: the lookdev targets could not be made (lookdev_renderer:123)",
                     "Velloran: the visibility path could not be made (lookdev_renderer:7)"}));
}

} // namespace
} // namespace velloran::app
