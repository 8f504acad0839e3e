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
    for (const Case& c : cases)
        EXPECT_EQ(isValidMapName(c.name), c.valid) << "'" << c.name << "'";
}

} // namespace
} // namespace velloran
