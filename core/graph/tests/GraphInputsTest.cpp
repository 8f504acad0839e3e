/*
 * Tests that GraphInputs looks a name up in its own scope before its parent's, and that its hash
 * depends on names and stamps but not on the order they were set in.
 */
#include "graph/GraphInputs.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(GraphInputs, InnerScopesHideOuterNames) {
    GraphInputs outer;
    outer.set("scalp", PortValue{}, 1);
    outer.set("guides", PortValue{}, 2);
    GraphInputs inner;
    inner.parent = &outer;
    inner.set("scalp", PortValue{}, 10);
    struct Case {
        const char* name;
        uint64_t stamp;
    };
    const Case cases[] = {{"scalp", 10}, {"guides", 2}};
    for (const Case& c : cases) {
        const GraphInputs::Entry* entry = inner.find(c.name);
        ASSERT_TRUE(entry) << c.name;
        EXPECT_EQ(entry->stamp, c.stamp) << c.name;
    }
    EXPECT_FALSE(inner.find("maps"));
    inner.set("scalp", PortValue{}, 11);
    EXPECT_EQ(inner.find("scalp")->stamp, 11u) << "set replaces";

    // Set in the order b, a, while the expected hash is folded in name order: for each entry first
    // the name, then its stamp.
    GraphInputs reordered;
    reordered.set("b", PortValue{}, 2);
    reordered.set("a", PortValue{}, 1);
    uint64_t expected = 0xcf294d6e7526d148ull;
    expected = hashCombine(hashString(expected, "a"), uint64_t{1});
    expected = hashCombine(hashString(expected, "b"), uint64_t{2});
    EXPECT_EQ(reordered.hash(), expected);
}

} // namespace
} // namespace velloran
