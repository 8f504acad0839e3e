/*
 * Checks resampleStrandSet, which gives every strand the same number of points, evenly spaced by
 * arc length, and scales points and widths. Asking for fewer than two points keeps the existing
 * points and only applies the scale. The tests use small sets whose results can be worked out by
 * hand, including empty strands, single points, missing widths and channels of the wrong length. A
 * last test compares results between thread counts.
 */
#include "strands/resampleStrandSet.h"

#include "strandFixtures.h"
#include "strands/FeatherLayer.h"
#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"
#include "vec3Expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace velloran {
namespace {

// Strands of 3, 1, 0 and 4 points with a per-strand and two per-point channels, one of them
// one value short.
StrandSet mixedStrands() {
    // Eight points in all: strand 0 has points 0 to 2, strand 1 has point 3, strand 2 has none and
    // strand 3 has points 4 to 7.
    StrandSet set = testkit::indexedStrands({3, 1, 0, 4});
    std::vector<float>& clump = set.addStrandChannel("clumpId", -1);
    clump = {5, 6, 7, 8};
    std::vector<float>& along = set.addPointChannel("along", 0.5f);
    for (std::size_t i = 0; i < along.size(); ++i)
        along[i] = static_cast<float>(i) * 10.0f;
    std::vector<float>& shortChannel = set.addPointChannel("short", 2.0f);
    // This leaves 7 values for 8 points, so the channel cannot be read by point index.
    shortChannel.pop_back();
    return set;
}

TEST(ResampleStrandSet, BelowTwoPointsCopiesWithAttachments) {
    StrandSet set = mixedStrands();
    set.instances = std::make_shared<const InstanceSet>();
    set.feathers.push_back(std::make_shared<const FeatherLayer>());
    // A null entry is enough, since only the number of cards is compared.
    set.cards.push_back(nullptr);
    for (const uint64_t n : {uint64_t{0}, uint64_t{1}}) {
        const StrandSet out = resampleStrandSet(set, 1.0f, n);
        // At scale 1 the copy must match in content, so equal hashes are expected for both 0 and 1
        // points.
        EXPECT_EQ(out.contentHash(), set.contentHash()) << n;
        EXPECT_EQ(out.instances, set.instances);
        EXPECT_EQ(out.feathers, set.feathers);
        EXPECT_EQ(out.cards.size(), 1u);
    }
    StrandSet noWidths = testkit::indexedStrands({2, 3});
    noWidths.widths.reset();
    const StrandSet out = resampleStrandSet(noWidths, 2.0f, 1);
    // Absent widths count as 1 and are written out scaled: 5 points at 1 * 2.
    EXPECT_EQ(out.widths.get(), std::vector<float>(5, 2.0f));
    EXPECT_EQ(out.points.get()[4], noWidths.points.get()[4] * 2.0f);
}

TEST(ResampleStrandSet, ResamplesPointsWidthsAndChannels) {
    const StrandSet set = mixedStrands();
    const StrandSet out = resampleStrandSet(set, 1.0f, 3);
    std::string why;
    ASSERT_TRUE(out.validate(&why)) << why;
    ASSERT_EQ(out.strandCount(), 4u);
    // Four strands of 3 points each; the empty strand gets its points too, so the point count is
    // the strand count times n.
    EXPECT_EQ(out.pointCount(), 12u);
    EXPECT_EQ(out.ids.get(), set.ids.get());
    EXPECT_EQ(out.roots.get()[3].face, 3);
    EXPECT_TRUE(out.feathers.empty());
    EXPECT_EQ(*out.strandChannel("clumpId"), (std::vector<float>{5, 6, 7, 8}));

    // Fixture point k is (k, 2k, 3k) with width 0.5 + k: evenly spaced along a straight line,
    // so arc-length resampling interpolates k linearly.
    struct Expect {
        uint64_t strand;
        std::vector<float> k;
    };
    // Strand 1 has a single point, which is repeated three times. Strand 3 runs from k = 4 to 7,
    // so its middle sample is 5.5, with width 6 and "along" 55. Strand 2 is checked separately
    // below.
    const Expect expects[] = {{0, {0, 1, 2}}, {1, {3, 3, 3}}, {3, {4, 5.5f, 7}}};
    const std::vector<float>& along = *out.pointChannel("along");
    for (const Expect& e : expects)
        for (uint64_t j = 0; j < 3; ++j) {
            const float k = e.k[j];
            // With 3 points per strand, strand s starts at 3 * s, so no offsets are needed.
            const uint64_t i = 3 * e.strand + j;
            EXPECT_TRUE(vec3Near(out.points.get()[i], {k, 2 * k, 3 * k}, 1e-5f)) << i;
            EXPECT_NEAR(out.widths.get()[i], 0.5f + k, 1e-5f) << i;
            EXPECT_NEAR(along[i], 10.0f * k, 1e-4f) << i;
        }
    // The empty strand: points at the origin, width 1, channel defaults.
    for (uint64_t i = 6; i < 9; ++i) {
        EXPECT_EQ(out.points.get()[i], (Vec3f{0, 0, 0}));
        EXPECT_EQ(out.widths.get()[i], 1.0f);
        EXPECT_EQ(along[i], 0.5f);
    }
    // The channel of the wrong length stays at its default everywhere.
    EXPECT_EQ(*out.pointChannel("short"), std::vector<float>(12, 2.0f));
    EXPECT_EQ(out.pointChannelDefault("short"), 2.0f);
}

TEST(ResampleStrandSet, TwoPointsKeepTheEndsAndScaleScales) {
    StrandSet set;
    // The segments are 1 and 2 long; with two samples only the ends remain and the corner at (1,
    // 0, 0) is dropped.
    set.addStrand(7, {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}, {0.1f, 0.2f, 0.3f}, {});
    const StrandSet ends = resampleStrandSet(set, 1.0f, 2);
    EXPECT_EQ(ends.points.get(), (std::vector<Vec3f>{{0, 0, 0}, {1, 2, 0}}));
    // The root width is taken as it is, while the tip may carry rounding from interpolation.
    EXPECT_EQ(ends.widths.get()[0], 0.1f);
    EXPECT_FLOAT_EQ(ends.widths.get()[1], 0.3f);

    const StrandSet doubled = resampleStrandSet(set, 2.0f, 2);
    EXPECT_EQ(doubled.points.get(), (std::vector<Vec3f>{{0, 0, 0}, {2, 4, 0}}));
    EXPECT_FLOAT_EQ(doubled.widths.get()[1], 0.6f);
    // The extent has to follow the scaled points and not the source's.
    EXPECT_EQ(doubled.extent().max, (Vec3f{2, 4, 0}));

    // A NaN scale is passed on into the points; it is not replaced by 1 or 0.
    const StrandSet nanScale = resampleStrandSet(set, std::numeric_limits<float>::quiet_NaN(), 2);
    EXPECT_TRUE(std::isnan(nanScale.points.get()[1].x));

    StrandSet noWidths = set;
    noWidths.widths.reset();
    EXPECT_EQ(resampleStrandSet(noWidths, 3.0f, 4).widths.get(), std::vector<float>(4, 3.0f));
}

TEST(ResampleStrandSet, SameResultAtAnyThreadCount) {
    std::vector<uint64_t> counts;
    // Lengths run through 0 to 6, so empty and single-point strands are spread among the others.
    for (int i = 0; i < 500; ++i)
        counts.push_back(static_cast<uint64_t>(i % 7));
    StrandSet set = testkit::indexedStrands(counts);
    std::vector<float>& c = set.addPointChannel("c", 0);
    // Uneven values, so that a sample taken from a wrong strand or point changes the result.
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = std::sin(static_cast<float>(i));
    setThreadCount(1);
    const StrandSet one = resampleStrandSet(set, 1.5f, 9);
    // The setting outlasts the test, so it ends on 0 and later tests do not inherit the single
    // thread.
    setThreadCount(0);
    const StrandSet all = resampleStrandSet(set, 1.5f, 9);
    EXPECT_EQ(one.contentHash(), all.contentHash());
    EXPECT_EQ(one.points.get(), all.points.get());
}

} // namespace
} // namespace velloran
