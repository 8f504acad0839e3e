/*
 * Checks which port values requireStrands accepts as a strand input and the exact GraphError text
 * for those it refuses. One list of inputs holds a real set, an empty value, a null set pointer
 * and a value of another type, and indices into it, or past its end, pick the case. A last test
 * follows a set into a port value and back out.
 */
#include "operators/requireStrands.h"

#include "graph/GraphError.h"
#include "guides/GuideSet.h"
#include "operatorFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(RequireStrands, AnythingButStrandsCountsAsNotConnected) {
    const auto strands = optest::wavyStrands(2, 3);
    // Index 0 is the one usable input. The others fail differently: no value, a typed but null
    // pointer, and a GuideSet where strands belong; index 4 in the table below lies past the end.
    const std::vector<PortValue> inputs = {PortValue{strands}, PortValue{},
                                           PortValue{std::shared_ptr<const StrandSet>()},
                                           PortValue{std::make_shared<const GuideSet>()}};
    EXPECT_EQ(requireStrands(inputs, 0, "Noise"), strands);
    struct Case {
        std::size_t index;
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {1, "Noise", "Noise: input 1 is not connected"},
        {2, "Blend", "Blend: input 2 is not connected"},
        {3, "Merge", "Merge: input 3 is not connected"},
        {4, "Blend", "Blend: input 4 is not connected"},
    };
    for (const Case& c : cases) {
        try {
            requireStrands(inputs, c.index, c.name);
            // Reached only if nothing was thrown, as without this line a silent return would pass.
            // An exception of another type is not caught here and fails the test by itself.
            ADD_FAILURE() << "input " << c.index << " was taken as connected";
        } catch (const GraphError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    const std::vector<PortValue> none;
    // Input 0 has its own wording, without a number, whether the list is too short or holds a null
    // set. The other inputs are named by index, even when the list is empty.
    EXPECT_EQ(optest::thrownMessage([&] { requireStrands(none, 0, "Noise"); }),
              "Noise: strands input not connected");
    const std::vector<PortValue> null = {PortValue{std::shared_ptr<const StrandSet>()}};
    EXPECT_EQ(optest::thrownMessage([&] { requireStrands(null, 0, "Noise"); }),
              "Noise: strands input not connected");
    EXPECT_EQ(optest::thrownMessage([&] { requireStrands(none, 1, "Blend"); }),
              "Blend: input 1 is not connected");
}

TEST(StrandsValue, HoldsTheVerySet) {
    const auto strands = optest::wavyStrands(1, 2);
    // Compares pointers, not contents: wrapping and unwrapping must hand on the same object
    // without copying the strands.
    EXPECT_EQ(sharedInput<StrandSet>(strandsValue(strands)), strands);
}

} // namespace
} // namespace velloran
