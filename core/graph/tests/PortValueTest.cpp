/*
 * Checks the value that travels between ports: sameness goes by the identity of the held object
 * and not by its content, and typed access yields a null pointer when another type is held.
 */
#include "graph/PortValue.h"
#include "graph/FieldValue.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// Two empty sets built separately differ, while a null pointer to a set counts as no value at all.
TEST(PortValues, SameValueMeansTheSameObject) {
    const auto strands = std::make_shared<const StrandSet>();
    const auto equal = std::make_shared<const StrandSet>();
    const auto field = constantField(1.0f);
    struct Case {
        const char* what;
        PortValue a;
        PortValue b;
        bool same;
    };
    const Case cases[] = {
        {"one set held twice", strands, strands, true},
        {"equal but distinct sets", strands, equal, false},
        {"two empty values", PortValue{}, PortValue{}, true},
        {"a null set is empty", std::shared_ptr<const StrandSet>(), PortValue{}, true},
        {"a set against nothing", strands, PortValue{}, false},
        {"a field against a set", field, strands, false},
    };
    // Both orders are tried, since the comparison has to be symmetric.
    for (const Case& c : cases) {
        EXPECT_EQ(samePortValue(c.a, c.b), c.same) << c.what;
        EXPECT_EQ(samePortValue(c.b, c.a), c.same) << c.what;
    }
}

TEST(PortValues, WordsAndTypedAccess) {
    const auto strands = std::make_shared<const StrandSet>();
    EXPECT_EQ(portValueWord(strands), "strands");
    EXPECT_EQ(portValueWord(std::shared_ptr<const StrandSet>()), "nothing");
    EXPECT_EQ(portValueWord(constantField(2.0f)), "nothing");
    EXPECT_EQ(portValueWord(PortValue{}), "nothing");

    const PortValue value = strands;
    // Pins the position of the strand set among the alternatives; reordering them would break
    // this.
    EXPECT_EQ(value.index(), 1u);
    EXPECT_EQ(sharedInput<StrandSet>(value), strands);
    EXPECT_FALSE(sharedInput<FieldValue>(value));
}

} // namespace
} // namespace velloran
