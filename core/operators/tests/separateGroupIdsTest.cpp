/*
 * Checks how separateGroupIds shifts the group ids of a second strand set out of the range the
 * first one uses. Each case writes channels into two small sets, calls it on them and reads the
 * second set's channels back. When the first set has an id at or above 0, the shift is the first
 * multiple of 4194304 above its largest; ids below 0 in the second set stay as they are.
 */
#include "operators/separateGroupIds.h"

#include "operatorFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace velloran {
namespace {

TEST(SeparateGroupIds, RaisesTheSecondSetsIdsIntoTheNextFreeBlock) {
    struct Case {
        const char* what;
        std::vector<float> a;
        // Left empty, the first set gets no "_preview" channel; otherwise a strand's id counts
        // from a preview of 0.5 up.
        std::vector<float> aPreview;
        std::vector<float> b;
        std::vector<float> expected;
    };
    // With largest id 5 the shift is (floor(5 / 4194304) + 1) * 4194304 = 4194304, so 3.5 becomes
    // 4194307.5; with 4194304 itself the shift is 8388608. In the preview case 9000000 is skipped
    // at 0.4, which leaves 5 as the largest.
    const Case cases[] = {
        {"largest 5",
         {5.0f, 2.0f, -1.0f},
         {},
         {0.0f, -1.0f, 3.5f},
         {4194304.0f, -1.0f, 4194307.5f}},
        {"largest 4194304",
         {4194304.0f, 1.0f, 0.0f},
         {},
         {1.0f, -1.0f, 0.0f},
         {8388609.0f, -1.0f, 8388608.0f}},
        {"largest 0.7 floors to 0",
         {0.7f, -1.0f, -1.0f},
         {},
         {2.0f, 0.0f, -0.5f},
         {4194306.0f, 4194304.0f, -0.5f}},
        {"no id at or above 0",
         {-1.0f, -1.0f, -3.0f},
         {},
         {2.0f, 0.0f, -1.0f},
         {2.0f, 0.0f, -1.0f}},
        {"previews below 0.5 do not count",
         {9000000.0f, 5.0f, 2.0f},
         {0.4f, 1.0f, 0.5f},
         {1.0f, 2.0f, -1.0f},
         {4194305.0f, 4194306.0f, -1.0f}},
    };
    for (const Case& c : cases) {
        const auto a = optest::wavyStrands(3, 2);
        auto b = optest::wavyStrands(3, 2);
        a->addStrandChannel("clumpId", -1.0f) = c.a;
        if (!c.aPreview.empty())
            a->addStrandChannel("_preview", 1.0f) = c.aPreview;
        b->addStrandChannel("clumpId", -1.0f) = c.b;
        separateGroupIds(*a, *b);
        EXPECT_EQ(*b->strandChannel("clumpId"), c.expected) << c.what;
    }
}

// The largest braidId, 4194305, lies in the second block, so that shift is 8388608, while
// featherId's 2 gives 4194304. A channel found on one side only is neither shifted (otherId) nor
// created (clumpId).
TEST(SeparateGroupIds, TreatsEachGroupChannelOnItsOwnAndNeedsItOnBothSides) {
    const auto a = optest::wavyStrands(2, 2);
    auto b = optest::wavyStrands(2, 2);
    a->addStrandChannel("braidId", 0.0f) = {3.0f, 4194305.0f};
    a->addStrandChannel("featherId", 0.0f) = {1.0f, 2.0f};
    a->addStrandChannel("clumpId", 0.0f) = {1.0f, 2.0f};
    b->addStrandChannel("braidId", 0.0f) = {0.0f, 1.0f};
    b->addStrandChannel("featherId", 0.0f) = {0.0f, 1.0f};
    b->addStrandChannel("otherId", 0.0f) = {0.0f, 1.0f};
    separateGroupIds(*a, *b);
    EXPECT_EQ(*b->strandChannel("braidId"), (std::vector<float>{8388608.0f, 8388609.0f}));
    EXPECT_EQ(*b->strandChannel("featherId"), (std::vector<float>{4194304.0f, 4194305.0f}));
    EXPECT_EQ(*b->strandChannel("otherId"), (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(b->strandChannel("clumpId"), nullptr);
}

TEST(SeparateGroupIds, RefusesIdsAFloatChannelCannotHoldAndLeavesTheSecondSetAsItWas) {
    struct Case {
        const char* channel;
        float largestOfA;
        float b;
        bool refused;
    };
    // 12582912 is 3 * 4194304, so the shift is 16777216: id 0 lands on the limit and passes, 1
    // would reach 16777217, which a float cannot represent, and -1 does not move at all. With
    // 16777216 the shift alone, 20971520, is past the limit.
    const Case cases[] = {
        {"clumpId", 12582912.0f, 0.0f, false},
        {"clumpId", 12582912.0f, 1.0f, true},
        {"braidId", 12582912.0f, -1.0f, false},
        {"featherId", 16777216.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        const std::string channel = c.channel;
        // A second group channel that would move, to show nothing moves before a refusal.
        const std::string witness = channel == "clumpId" ? "featherId" : "clumpId";
        const auto a = optest::wavyStrands(2, 2);
        auto b = optest::wavyStrands(2, 2);
        a->addStrandChannel(channel, -1.0f) = {c.largestOfA, 0.0f};
        b->addStrandChannel(channel, -1.0f) = {c.b, -1.0f};
        a->addStrandChannel(witness, -1.0f) = {3.0f, 0.0f};
        b->addStrandChannel(witness, -1.0f) = {0.0f, 0.0f};
        const std::string message = optest::thrownMessage([&] { separateGroupIds(*a, *b); });
        if (c.refused) {
            EXPECT_EQ(message, "group ids: '" + channel +
                                   "' would pass 16777216, where a channel no longer holds them "
                                   "exactly: merge the sets in pairs, not one after another");
            EXPECT_EQ(*b->strandChannel(channel), (std::vector<float>{c.b, -1.0f})) << channel;
            // The first set's 3 would have raised this to 4194304, so a refusal over one channel
            // leaves the others unshifted too.
            EXPECT_EQ((*b->strandChannel(witness))[0], 0.0f) << channel;
        } else {
            EXPECT_EQ(message, "") << channel;
            EXPECT_EQ((*b->strandChannel(channel))[0], c.b < 0.0f ? c.b : c.b + 16777216.0f);
            EXPECT_EQ((*b->strandChannel(witness))[0], 4194304.0f) << channel;
        }
    }
}

} // namespace
} // namespace velloran
