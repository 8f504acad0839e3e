/*
 * Checks that passThrough returns the input itself unless both a limit distance and an influence
 * channel are set; then it returns a copy with that channel at zero.
 */
#include "operators/interpolate/passThrough.h"

#include "graph/ParamSet.h"
#include "operatorFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(passThrough, HandsTheInputOnOrACopyWithNoInfluence) {
    const std::shared_ptr<const StrandSet> input = optest::wavyStrands(3, 4);
    struct Case {
        double limitDistance;
        std::string influenceChannel;
        bool copied;
    };
    // A distance of 0 or an empty channel name is each enough to get the input back. Only the
    // third case is copied.
    for (const Case& c : std::vector<Case>{
             {0.0, "guideInfluence", false}, {2.0, "", false}, {2.0, "guideInfluence", true}}) {
        ParamSet params;
        params.set("limitDistance", c.limitDistance);
        params.set("influenceChannel", c.influenceChannel);
        const auto out = sharedInput<StrandSet>(passThrough(params, input));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out == input, !c.copied) << c.limitDistance << " '" << c.influenceChannel << "'";
        if (!c.copied)
            continue;
        const std::vector<float>* channel = out->strandChannel(c.influenceChannel);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(*channel, std::vector<float>(3, 0.0f));
        EXPECT_EQ(input->strandChannel(c.influenceChannel), nullptr) << "the input is untouched";
        // Comparing addresses shows that the copy refers to the same point array, so just the
        // channel costs new memory.
        EXPECT_EQ(&out->points.get(), &input->points.get()) << "points stay shared";
    }
}

} // namespace
} // namespace velloran
