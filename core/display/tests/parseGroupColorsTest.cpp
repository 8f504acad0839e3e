#include "display/parseGroupColors.h"

#include <gtest/gtest.h>

#include <string>

namespace velloran {
namespace {

TEST(ParseGroupColors, NamesEndAtTheLastColonAndColoursAreDecodedFromSrgb) {
    const auto colors = parseGroupColors("Main:#ff0000 a:b:#00ff00 :#000080");
    ASSERT_EQ(colors.size(), 3u);
    EXPECT_EQ(colors.at("Main").x, 1.0f);
    EXPECT_EQ(colors.at("Main").y, 0.0f);
    EXPECT_EQ(colors.at("a:b").y, 1.0f);
    EXPECT_EQ(colors.at("a:b").x, 0.0f);
    EXPECT_NEAR(colors.at("").z, 0.2158605f, 1e-6f);
    EXPECT_EQ(colors.at("").x, 0.0f);
}

TEST(ParseGroupColors, MalformedPiecesAreIgnoredOneByOne) {
    struct Case {
        const char* text;
        std::size_t count;
    };
    const Case cases[] = {
        {"a:#fffff", 0},            // five digits
        {"a:ffffff0", 0},           // no '#'
        {"a:#ffffff0", 0},          // eight characters
        {"a:#zz0000 b:#00ff00", 1}, // a pair that is not hexadecimal
        {"a:#0z0000", 0},           // a pair read only in part
        {"a:#-10000", 0},           // a sign
        {"noColon #ffffff", 0},
        {"", 0},
        {"a:#FFffFF  b:#000000", 2}, // either case; an empty piece between two spaces
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseGroupColors(c.text).size(), c.count);
    }
    EXPECT_EQ(parseGroupColors("a:#zz0000 b:#00ff00").count("b"), 1u);
}

TEST(ParseGroupColors, ALaterEntryReplacesAnEarlierOne) {
    const auto colors = parseGroupColors("g:#ff0000 g:#0000ff");
    ASSERT_EQ(colors.size(), 1u);
    EXPECT_EQ(colors.at("g").x, 0.0f);
    EXPECT_EQ(colors.at("g").z, 1.0f);
}

} // namespace
} // namespace velloran
