/*
 * Checks when matchingStrands hands back a previous result for reuse: it must be a strand set with
 * the input's strand count and total point count.
 */
#include "operators/matchingStrands.h"

#include "guides/GuideSet.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(MatchingStrands, NeedsTheInputsStrandAndPointCounts) {
    // Both sets hold 2 strands and 7 points, so they match although the points are split
    // differently. {3, 3} has 6 points; {3, 2, 2} has 7 but 3 strands.
    const auto input = optest::wavyStrands({3, 4});
    const auto same = optest::wavyStrands({4, 3});
    struct Case {
        const char* what;
        PortValue previous;
        bool matches;
    };
    const Case cases[] = {
        {"same counts, other split", PortValue{std::shared_ptr<const StrandSet>(same)}, true},
        {"same strands, fewer points",
         PortValue{std::shared_ptr<const StrandSet>(optest::wavyStrands({3, 3}))}, false},
        {"more strands",
         PortValue{std::shared_ptr<const StrandSet>(optest::wavyStrands({3, 2, 2}))}, false},
        {"guides", PortValue{std::make_shared<const GuideSet>()}, false},
        {"nothing", PortValue{}, false},
    };
    for (const Case& c : cases) {
        const auto found = matchingStrands(c.previous, *input);
        EXPECT_EQ(found != nullptr, c.matches) << c.what;
        if (found) {
            // The result is the same object, not an equal copy.
            EXPECT_EQ(found, sharedInput<StrandSet>(c.previous)) << c.what;
        }
    }
}

} // namespace
} // namespace velloran
