/*
 * Builds one small feather by hand and checks what is read from its channels: a point's place in
 * feather space, the key shared by the strands of a feather, and the vane normal of a strand. The
 * tests then break the fixture one channel at a time, with wrong lengths, missing channels, NaN or
 * huge values, to pin down what each reader falls back to.
 */
#include "strands/FeatherChannels.h"

#include "strandFixtures.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "vec3Expect.h"

#include <gtest/gtest.h>

#include <limits>

namespace velloran {
namespace {

// Strand 0 a shaft, strands 1 and 2 barbs of 5 points on the left and right, strand 3 a
// single-point barb, strand 4 not a feather.
StrandSet feather() {
    // The numbers are points per strand; the tests pass the same counts to sample as its last
    // argument.
    StrandSet set = testkit::indexedStrands({4, 5, 5, 1, 2});
    set.addStrandChannel("vaneU", 0) = {0, 0.2f, 0.4f, 0.5f, 0};
    set.addStrandChannel("vaneTipU", 0) = {1, 0.6f, 0.7f, 0.5f, 0};
    set.addStrandChannel("vaneTipV", 0) = {0, 1, 0.8f, 0.3f, 0};
    set.addStrandChannel("side", 0) = {0, -1.4f, 1.5f, -0.5f, 0};
    set.addStrandChannel("featherId", -1) = {3, 3, 3, 3, -1};
    set.addStrandChannel("isShaft", 0) = {1, 0, 0, 0, 0};
    return set;
}

// Sides are compared as integers, because sample rounds the float channel.
void expectSample(const FeatherSample& s, float u, float v, int32_t side, float t, bool onBarb) {
    EXPECT_FLOAT_EQ(s.u, u);
    EXPECT_FLOAT_EQ(s.v, v);
    EXPECT_EQ(s.side, side);
    EXPECT_FLOAT_EQ(s.t, t);
    EXPECT_EQ(s.onBarb, onBarb);
}

TEST(FeatherChannels, SamplesInFeatherSpace) {
    const StrandSet set = feather();
    const FeatherChannels channels(set);
    ASSERT_TRUE(channels.valid());
    {
        SCOPED_TRACE("barb root");
        // The root takes vaneU as its u and has v 0; side -1.4 rounds to -1.
        expectSample(channels.sample(1, 0, 5), 0.2f, 0, -1, 0, true);
    }
    {
        SCOPED_TRACE("barb tip");
        expectSample(channels.sample(1, 4, 5), 0.6f, 1, -1, 1, true);
    }
    {
        SCOPED_TRACE("barb middle, side 1.5 rounds to 2");
        // Point 2 of 5 is at t = 2/4 = 0.5, so u = 0.4 + 0.5 * (0.7 - 0.4) = 0.55 and v = 0.5 *
        // 0.8 = 0.4.
        expectSample(channels.sample(2, 2, 5), 0.55f, 0.4f, 2, 0.5f, true);
    }
    {
        SCOPED_TRACE("single-point barb, side -0.5 rounds to -1");
        // With one point there is no length to divide by; t is 0 and the root's values apply.
        expectSample(channels.sample(3, 0, 1), 0.5f, 0, -1, 0, true);
    }
    {
        SCOPED_TRACE("shaft");
        // On a shaft u still runs along the strand, here 2/3 at point 2 of 4, while v, side and t
        // stay 0.
        expectSample(channels.sample(0, 2, 4), 2.0f / 3.0f, 0, 0, 0, false);
    }
    EXPECT_TRUE(channels.hasVane(1));
    EXPECT_FALSE(channels.hasVane(4));

    StrandSet broken = feather();
    // Converting NaN or 1e30 to an integer is undefined in C++, so sample must handle them first:
    // NaN gives side 0 and a huge value the largest int32.
    broken.mutableStrandChannel("side")->at(1) = std::numeric_limits<float>::quiet_NaN();
    broken.mutableStrandChannel("side")->at(2) = 1e30f;
    const FeatherChannels brokenChannels(broken);
    EXPECT_EQ(brokenChannels.sample(1, 0, 5).side, 0);
    EXPECT_EQ(brokenChannels.sample(2, 0, 5).side, std::numeric_limits<int32_t>::max());
}

TEST(FeatherChannels, ChannelsOfTheWrongLengthAreAbsent) {
    StrandSet set = feather();
    // Four values for five strands: the channel is treated as missing, and without it no strand
    // has a vane.
    set.mutableStrandChannel("vaneTipV")->pop_back();
    const FeatherChannels channels(set);
    EXPECT_FALSE(channels.valid());
    EXPECT_EQ(channels.vaneTipV, nullptr);
    for (uint64_t s = 0; s < set.strandCount(); ++s)
        EXPECT_FALSE(channels.hasVane(s)) << s;

    StrandSet noIds = feather();
    // Strand 4 was excluded only by its id of -1; with the channel gone, no id rules it out.
    noIds.strandChannels.erase("featherId");
    EXPECT_TRUE(FeatherChannels(noIds).hasVane(4));
}

TEST(FeatherChannels, FeatherKeys) {
    StrandSet set = feather();
    std::vector<StrandRoot>& roots = set.roots.mutate(set.arrayMutex);
    // Equal roots give strands 1 and 2 equal keys. Strand 0 keeps its own root and gets another
    // key.
    roots[1] = {7, 0.25f, 0.5f};
    roots[2] = {7, 0.25f, 0.5f};
    // A root that starts with -1 cannot identify the feather, so the key comes from featherId
    // instead, cut toward zero: -2.7 gives -2.
    roots[3] = {-1, 0.25f, 0.5f};
    roots[4] = {-1, 0, 0};
    set.mutableStrandChannel("featherId")->at(3) = -2.7f;
    const FeatherChannels channels(set);
    EXPECT_EQ(channels.featherKey(1), channels.featherKey(2));
    EXPECT_EQ(channels.featherKey(1),
              hashCombine(hashCombine(hashCombine(uint64_t{0xFEA7}, uint64_t{7}), 0.25f), 0.5f));
    EXPECT_NE(channels.featherKey(0), channels.featherKey(1));
    EXPECT_EQ(channels.featherKey(3), hashCombine(uint64_t{0xFEA8}, static_cast<uint64_t>(-2)));

    // With neither a usable root nor an id channel, the key is that of id 0.
    set.strandChannels.erase("featherId");
    EXPECT_EQ(FeatherChannels(set).featherKey(4), hashCombine(uint64_t{0xFEA8}, uint64_t{0}));
}

TEST(FeatherChannels, VaneNormals) {
    StrandSet set = feather();
    EXPECT_EQ(featherVaneNormals(set).x, nullptr);
    set.addStrandChannel("vaneNormalX", 0) = {0, 0.3f, 0, 0, 0};
    set.addStrandChannel("vaneNormalY", 0) = {2, 0.3f, 0, 0, 0};
    // Only four values for five strands. One channel of the wrong length makes all three normals
    // unavailable.
    set.addStrandChannel("vaneNormalZ", 0) = {0, 0.3f, 0, 0};
    EXPECT_EQ(featherVaneNormals(set).x, nullptr);
    set.addStrandChannel("vaneNormalZ", 0) = {0, 0.3f, 0, 0, 0};
    const FeatherVaneNormals normals = featherVaneNormals(set);
    ASSERT_NE(normals.x, nullptr);
    // Values that no channel holds, so a result that was never written would show.
    Vec3f out{9, 9, 9};
    EXPECT_TRUE(vaneNormalAt(normals, 0, out));
    // The normal comes back as stored, with length 2, not scaled to unit length.
    EXPECT_EQ(out, (Vec3f{0, 2, 0}));
    EXPECT_TRUE(vaneNormalAt(normals, 1, out));
    EXPECT_EQ(out, (Vec3f{0.3f, 0.3f, 0.3f}));
    // A zero normal counts as none. This call and the next one, with no channels, leave out as it
    // was, which the last check confirms.
    EXPECT_FALSE(vaneNormalAt(normals, 2, out));
    EXPECT_FALSE(vaneNormalAt(FeatherVaneNormals{}, 0, out));
    EXPECT_EQ(out, (Vec3f{0.3f, 0.3f, 0.3f}));
}

} // namespace
} // namespace velloran
