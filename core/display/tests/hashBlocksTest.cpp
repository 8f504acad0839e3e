#include "display/detail/hashBlocks.h"

#include "strands/hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace velloran {
namespace {

TEST(HashBlocks, EachBlockHashedAsHashBytesDoes) {
    struct Case {
        std::size_t bytes, blockBytes, first, count;
    };
    // Four full blocks run side by side; short last blocks, odd block sizes (a tail word in
    // every chain) and groups that start anywhere take every path.
    const Case cases[] = {
        {4096, 512, 0, 8}, {4000, 512, 0, 8}, {4000, 512, 3, 5}, {4000, 512, 4, 4},
        {200, 20, 0, 10},  {203, 20, 6, 5},   {64, 64, 0, 1},    {3, 8, 0, 1},
    };
    std::vector<unsigned char> data(4096);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 37 + i / 256);
    for (const Case& c : cases) {
        std::vector<uint64_t> got(c.count);
        detail::hashBlocks(data.data(), c.bytes, c.blockBytes, c.first, c.count, got.data());
        for (std::size_t k = 0; k < c.count; ++k) {
            const std::size_t begin = (c.first + k) * c.blockBytes;
            const std::size_t size = std::min(c.blockBytes, c.bytes - begin);
            EXPECT_EQ(got[k], hashBytes(data.data() + begin, size))
                << c.bytes << " bytes, blocks of " << c.blockBytes << ", block " << c.first + k;
        }
    }
}

} // namespace
} // namespace velloran
