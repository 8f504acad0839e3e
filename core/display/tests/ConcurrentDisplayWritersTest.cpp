/*
 * Checks that the display writers give the same bytes whether the pool runs one thread or eight. A
 * helper runs the line writers, the look colours and the strand colour modes over one strand set
 * and gathers keys and streams in a struct; the test calls it once per thread count and compares
 * the two structs. The thread count is shared state, so it is set before each run and put back
 * before the first check.
 */
#include "display/StrandColors.h"
#include "display/StrandLines.h"
#include "display/hashFloats.h"
#include "display/strandColorSources.h"
#include "displayFixtures.h"
#include "mesh/ScalpMesh.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velloran {
namespace {

// Every stream the writers give, with the keys, at one thread count.
struct Streams {
    uint64_t topologyKey = 0;
    uint64_t widthKey = 0;
    uint64_t lookKey = 0;
    std::vector<float> positions, normals, tangents, uv, colors, rangeUv;
    std::vector<uint32_t> indices;
    std::vector<std::vector<Vec3f>> modes;
};

Streams writeAll(const std::shared_ptr<const StrandSet>& set) {
    Streams s;
    const DisplayInputs inputs = test::strandInputs(set);
    const std::shared_ptr<const StrandColors> look = hairLookColors(inputs, true);
    const StrandLines lines(set, inputs.scalp, true, look);
    s.topologyKey = lines.topologyKey;
    s.widthKey = lines.widthKey;
    s.lookKey = look->key;
    // The writers get bare pointers and no lengths, so each buffer must have its full size before
    // the call.
    const uint64_t points = set->pointCount();
    s.positions.resize(3 * points);
    s.normals.resize(3 * points);
    s.tangents.resize(3 * points);
    s.uv.resize(2 * points);
    s.colors.resize(4 * points);
    s.indices.resize(lines.indexCount);
    lines.writePositions(s.positions.data());
    lines.writeFrames(s.normals.data(), s.tangents.data());
    lines.writeUv(s.uv.data(), 2);
    lines.writeIndices(s.indices.data());
    look->writeColors(s.colors.data());
    // Offsets turn strand numbers into point numbers, so strands 1234 up to but not including
    // 150000 need two floats for each point between these two offsets.
    const uint64_t first = 1234, end = 150000;
    s.rangeUv.resize(2 * (set->offsets.get()[end] - set->offsets.get()[first]));
    lines.writeUv(s.rangeUv.data(), 2, first, end);
    // Mode m lands at index m - 1, which the failure message of the test relies on.
    for (const int32_t mode : {1, 2, 3, 4, 5})
        s.modes.push_back(strandColorsByMode(*set, inputs.scalp.get(), mode,
                                             mode == 1 ? "paint" : "clumpId", 0.0f, 4000.0f));
    return s;
}

TEST(ConcurrentDisplayWriters, ByteIdenticalAtOneAndEightThreads) {
    const std::shared_ptr<const StrandSet> set = test::manyStrands(200000);
    setThreadCount(1);
    const Streams one = writeAll(set);
    setThreadCount(8);
    const Streams eight = writeAll(set);
    setThreadCount(threadCountFromEnvironment());
    EXPECT_EQ(one.topologyKey, eight.topologyKey);
    EXPECT_EQ(one.widthKey, eight.widthKey);
    EXPECT_EQ(one.lookKey, eight.lookKey);
    EXPECT_TRUE(test::sameBytes(one.positions, eight.positions));
    EXPECT_TRUE(test::sameBytes(one.normals, eight.normals));
    EXPECT_TRUE(test::sameBytes(one.tangents, eight.tangents));
    EXPECT_TRUE(test::sameBytes(one.uv, eight.uv));
    EXPECT_TRUE(test::sameBytes(one.colors, eight.colors));
    EXPECT_TRUE(test::sameBytes(one.indices, eight.indices));
    EXPECT_TRUE(test::sameBytes(one.rangeUv, eight.rangeUv));
    // The partial write starts at its buffer's front, while the same points lie further on in the
    // full stream, two floats for each point before strand 1234.
    const uint64_t offset = 2 * set->offsets.get()[1234];
    EXPECT_EQ(
        std::memcmp(one.rangeUv.data(), one.uv.data() + offset, one.rangeUv.size() * sizeof(float)),
        0);
    ASSERT_EQ(one.modes.size(), eight.modes.size());
    for (std::size_t m = 0; m < one.modes.size(); ++m)
        EXPECT_TRUE(test::sameBytes(one.modes[m], eight.modes[m])) << "mode " << m + 1;
}

} // namespace
} // namespace velloran
