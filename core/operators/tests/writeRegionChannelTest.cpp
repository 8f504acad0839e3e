/*
 * Checks that the regions 2, -1 and 0 arrive unchanged as floats in the named channel, in strand
 * order, and that the channel's default is -1 as well.
 */
#include "operators/interpolate/writeRegionChannel.h"

#include "operatorFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

TEST(writeRegionChannel, StoresEveryStrandsRegionWithMinusOneForNone) {
    auto strands = optest::wavyStrands(3, 4);
    const std::vector<int32_t> regions = {2, -1, 0};
    writeRegionChannel(*strands, "zone", regions);
    const std::vector<float>* channel = strands->strandChannel("zone");
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(*channel, (std::vector<float>{2.0f, -1.0f, 0.0f}));
    EXPECT_EQ(strands->strandChannelDefault("zone"), -1.0f);
}

} // namespace
} // namespace velloran
