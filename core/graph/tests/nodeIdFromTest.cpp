/*
 * Pins how a node id is built from an author and a label, with a fallback for a part that has no
 * usable character.
 */
#include "graph/nodeIdFrom.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(NodeIdFrom, PartsAreLowerCaseWordsJoinedByUnderscores) {
    // Bytes outside ASCII letters and digits just separate words, so the accented letters around t
    // vanish; a part with nothing left becomes my or node.
    const struct {
        const char* label;
        const char* author;
        const char* id;
    } cases[] = {
        {"Soft Frizz!", "Your Name", "your_name.soft_frizz"},
        {"", "", "my.node"},
        {"My Script", "", "my.my_script"},
        {"--a..b__c--", "\xC3\xA9t\xC3\xA9", "t.a_b_c"},
        {"!!!", "???", "my.node"},
        {"A1-b2", "X", "x.a1_b2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nodeIdFrom(c.label, c.author), c.id) << c.label;
    EXPECT_EQ(nodeIdPart("_x_"), "x");
}

} // namespace
} // namespace velloran
