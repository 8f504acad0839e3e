/*
 * Checks that parseNameSet splits a text into a set of names, where runs of separators give no
 * empty names and a repeated name counts once.
 */
#include "display/parseNameSet.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(ParseNameSet, SplitsAtSpacesAndCommasAndKeepsNamesAsWritten) {
    using Names = std::set<std::string>;
    struct Case {
        const char* text;
        Names want;
    };
    const Case cases[] = {
        {"left, right", {"left", "right"}},
        {" left,right", {"left", "right"}},
        {"Left", {"Left"}},
        {",, ,", {}},
        {"", {}},
        {"a b,a", {"a", "b"}},
        {"tab\tname", {"tab\tname"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseNameSet(c.text), c.want);
    }
    // Case is kept, so a lookup must use the same spelling.
    EXPECT_EQ(parseNameSet("Left").count("left"), 0u);
}

} // namespace
} // namespace velloran
