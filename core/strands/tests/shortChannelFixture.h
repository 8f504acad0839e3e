#pragma once

#include "strandFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velloran::testkit {

// Four strands of 2, 3, 1 and 2 points (ids 100 to 103) whose channels are shorter than what
// they describe: strand 0 is a feather shaft in group 2, strand 1 a barb, strands 2 and 3 plain
// hair in group 0; "gloss" covers the first three points only, "tint" and "wet" nothing.
inline StrandSet shortChannelStrands() {
    StrandSet set = indexedStrands({2, 3, 1, 2});
    // Fresh vectors, so that a read past their end is outside their allocation.
    set.addStrandChannel("featherId", -1.0f) = std::vector<float>{0.0f, 0.0f};
    set.addStrandChannel("isShaft", 0.0f) = std::vector<float>{1.0f};
    set.addStrandChannel("groupId", 0.0f) = std::vector<float>{2.0f};
    set.addStrandChannel("tint", 5.0f) = std::vector<float>{};
    set.addPointChannel("gloss", 9.0f) = std::vector<float>{1.0f, 2.0f, 3.0f};
    set.addPointChannel("wet", 0.5f) = std::vector<float>{};
    return set;
}

// The value a channel gives entry i: its own where it covers i, else its default.
inline float coveredValue(const std::vector<float>& values, uint64_t i, float fallback) {
    return i < values.size() ? values[i] : fallback;
}

// Every strand of `result` (a reordering of `source`'s strands, told apart by their ids 100 +
// index) carries a full-length copy of each of `source`'s channels, with the channel's default
// wherever the source channel falls short.
inline void expectCoveredOrDefault(const StrandSet& result, const StrandSet& source) {
    ASSERT_EQ(result.strandChannelNames(), source.strandChannelNames());
    ASSERT_EQ(result.pointChannelNames(), source.pointChannelNames());
    for (const std::string& name : source.strandChannelNames()) {
        const std::vector<float>& from = *source.strandChannel(name);
        const std::vector<float>& to = *result.strandChannel(name);
        const float fallback = source.strandChannelDefault(name);
        EXPECT_EQ(result.strandChannelDefault(name), fallback) << name;
        ASSERT_EQ(to.size(), result.strandCount()) << name;
        for (uint64_t j = 0; j < result.strandCount(); ++j)
            EXPECT_EQ(to[j], coveredValue(from, result.ids.get()[j] - 100, fallback))
                << name << " strand " << j;
    }
    for (const std::string& name : source.pointChannelNames()) {
        const std::vector<float>& from = *source.pointChannel(name);
        const std::vector<float>& to = *result.pointChannel(name);
        const float fallback = source.pointChannelDefault(name);
        EXPECT_EQ(result.pointChannelDefault(name), fallback) << name;
        ASSERT_EQ(to.size(), result.pointCount()) << name;
        for (uint64_t j = 0; j < result.strandCount(); ++j) {
            const uint64_t first = source.offsets.get()[result.ids.get()[j] - 100];
            for (uint64_t p = 0; p < result.strandPointCount(j); ++p)
                EXPECT_EQ(to[result.offsets.get()[j] + p], coveredValue(from, first + p, fallback))
                    << name << " strand " << j << " point " << p;
        }
    }
}

} // namespace velloran::testkit
