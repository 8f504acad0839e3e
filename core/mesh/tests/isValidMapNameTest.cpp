/*
 * Checks the rule for map names, the message given for a bad one, and the conversion of free text
 * into a valid name. The rule works on bytes, so a non-ASCII letter is rejected and is converted
 * byte by byte.
 */
#include "mesh/isValidMapName.h"

#include <gtest/gtest.h>

#include <string>

namespace velloran {
namespace {

TEST(IsValidMapName, LettersDigitsAndUnderscoreNotLeadingWithADigit) {
    struct Case {
        std::string name;
        bool valid;
    };
    const Case cases[] = {{"density", true}, {"_x9", true},
                          {"A_b_C", true},   {"", false},
                          {"2d", false},     {"a-b", false},
                          {"a b", false},    {"caf\xc3\xa9", false},
                          {"x\x7f", false},  {std::string("a\0b", 3), false}};
    // The explicit length of 3 in the last case keeps the embedded NUL in the string; a plain
    // literal would end at "a" and be valid.
    for (const Case& c : cases)
        EXPECT_EQ(isValidMapName(c.name), c.valid) << "'" << c.name << "'";
}

TEST(IsValidMapName, CheckGivesTheRuleForAnInvalidName) {
    // An empty message means the name is valid.
    EXPECT_EQ(checkMapName("density"), "");
    EXPECT_EQ(checkMapName("1a"),
              "map names are letters, digits and _ (not starting with a digit)");
}

TEST(IsValidMapName, NamesMadeFromAnyTextAreValid) {
    struct Case {
        std::string text;
        std::string name;
    };
    // Empty text gets a fallback name, and a leading digit is kept behind an added underscore. The
    // accented letter is two bytes in UTF-8, hence two underscores.
    const Case cases[] = {{"", "map"},
                          {"1st layer", "_1st_layer"},
                          {"a-b", "a_b"},
                          {"density", "density"},
                          {"caf\xc3\xa9", "caf__"},
                          {"9", "_9"},
                          {"_", "_"}};
    for (const Case& c : cases) {
        EXPECT_EQ(mapNameFrom(c.text), c.name) << "'" << c.text << "'";
        EXPECT_TRUE(isValidMapName(mapNameFrom(c.text))) << "'" << c.text << "'";
    }
}

} // namespace
} // namespace velloran
