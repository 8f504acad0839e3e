/*
 * Checks how guide rows are packed into words for the GPU and how two sets of rows are compared.
 * guidesTable lays out the records and then the points, guideRecords writes the records alone with
 * a flag on each guide that differs from a kept set, and sameGuideShape tells whether two sets can
 * be compared guide by guide.
 */
#include "gpu/GuidesTable.h"

#include "floatBits.h"
#include "operators/interpolate/InterpolateGpuHooks.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace velloran::gpu {
namespace {

using test::floatBits;

// Two guides of three samples: guide 0 with a root normal, guide 1 without.
InterpolateGuideRows twoGuides() {
    // With three samples a guide, guide 1's begin at index 3. Its zero normal is what makes it
    // count as having none.
    InterpolateGuideRows rows;
    rows.rowLength = 3;
    rows.samples = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    rows.roots = {{1, 2, 3}, {4, 5, 6}};
    rows.normals = {{0, 1, 0}, {0, 0, 0}};
    rows.lengths = {2.0f, 2.0f};
    return rows;
}

TEST(GuidesTable, EightWordsPerGuideThenThePoints) {
    const std::vector<uint32_t> table = guidesTable(twoGuides());
    // Two records take 16 words and six points take 18, so the points start at word 16.
    ASSERT_EQ(table.size(), 8u * 2 + 3 * 6);
    const std::vector<uint32_t> first = {
        floatBits(0), floatBits(1), floatBits(0), 1, floatBits(2.0f), 0, 0, 0};
    const std::vector<uint32_t> second = {
        floatBits(0), floatBits(0), floatBits(0), 0, floatBits(2.0f), 0, 0, 0};
    EXPECT_EQ(std::vector<uint32_t>(table.begin(), table.begin() + 8), first);
    EXPECT_EQ(std::vector<uint32_t>(table.begin() + 8, table.begin() + 16), second);
    // Sample 2 starts at word 16 + 6 = 22, and its z is word 24.
    EXPECT_EQ(table[16 + 3 * 2 + 2], floatBits(2.0f)) << "guide 0's last sample, z";
    EXPECT_EQ(table[16 + 3 * 5 + 0], floatBits(2.0f)) << "guide 1's last sample, x";
}

TEST(GuidesTable, ANaNNormalCountsAsUsable) {
    InterpolateGuideRows rows = twoGuides();
    rows.normals[1].x = std::numeric_limits<float>::quiet_NaN();
    // Word 3 of a record tells whether the normal is usable. It is 0 for guide 1's zero normal and
    // becomes 1 with the NaN.
    EXPECT_EQ(guidesTable(rows)[8 + 3], 1u);
}

TEST(GuidesTable, ChangedFlagsMarkTheGuidesThatDifferBitForBit) {
    const InterpolateGuideRows kept = twoGuides();
    std::vector<uint32_t> words;
    // The return value is the number of changed guides. Words 5 and 13 are the flags of guides 0
    // and 1.
    EXPECT_EQ(guideRecords(kept, kept, words), 0u);
    EXPECT_EQ(words.size(), 16u);
    EXPECT_EQ(words[5], 0u);
    EXPECT_EQ(words[13], 0u);

    struct Case {
        const char* what;
        void (*change)(InterpolateGuideRows&);
    };
    // Each change touches guide 1 alone. The normal's z goes from 0 to -0, which compare equal as
    // floats, so only a comparison of the bits finds it.
    const Case cases[] = {
        {"a point", [](InterpolateGuideRows& r) { r.samples[4].y = 1e-7f; }},
        {"a normal", [](InterpolateGuideRows& r) { r.normals[1].z = -0.0f; }},
        {"a root", [](InterpolateGuideRows& r) { r.roots[1].x += 1.0f; }},
        {"a length", [](InterpolateGuideRows& r) { r.lengths[1] = 2.5f; }},
    };
    for (const Case& c : cases) {
        InterpolateGuideRows now = kept;
        c.change(now);
        // `words` still holds the previous call's records, which this call has to replace.
        EXPECT_EQ(guideRecords(now, kept, words), 1u) << c.what;
        EXPECT_EQ(words[5], 0u) << c.what << ": guide 0 is the same";
        EXPECT_EQ(words[13], 1u) << c.what << ": guide 1 changed";
        EXPECT_EQ(words[8 + 4], floatBits(now.lengths[1]))
            << c.what << ": the record is the new one";
    }
}

TEST(GuidesTable, OnlyGuidesOfTheSameShapeCompare) {
    const InterpolateGuideRows kept = twoGuides();
    EXPECT_TRUE(sameGuideShape(kept, kept));
    InterpolateGuideRows longer = kept;
    // Four samples still fit two guides of two, so the row length is a real difference and not a
    // broken table.
    longer.rowLength = 2;
    longer.samples.resize(4);
    EXPECT_FALSE(sameGuideShape(longer, kept));
    InterpolateGuideRows fewer = kept;
    fewer.roots.pop_back();
    EXPECT_FALSE(sameGuideShape(fewer, kept));
    InterpolateGuideRows shortPoints = kept;
    // Row length and guide count still match; five points instead of six is the difference.
    shortPoints.samples.pop_back();
    EXPECT_FALSE(sameGuideShape(shortPoints, kept));
}

} // namespace
} // namespace velloran::gpu
