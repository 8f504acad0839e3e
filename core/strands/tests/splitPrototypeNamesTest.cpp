/*
 * Checks splitPrototypeNames against a table of texts and the exact list each must give: order and
 * repeats are kept, and a text made of separators alone comes back whole as one name.
 */
#include "strands/splitPrototypeNames.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(splitPrototypeNames, SplitsAtCommasAndWhiteSpaceAndKeepsATextWithoutNames) {
    const struct {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"a, b\tc", {"a", "b", "c"}},
        {"  leaf\r\nfern,,leaf ", {"leaf", "fern", "leaf"}},
        {"", {""}},
        {",,", {",,"}},
        {"   ", {"   "}},
        {"velloran:scale", {"velloran:scale"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitPrototypeNames(c.text), c.names) << '"' << c.text << '"';
}

} // namespace
} // namespace velloran
