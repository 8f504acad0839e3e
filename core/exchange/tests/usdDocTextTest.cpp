/*
 * Checks that usdDocText turns each double quote into an apostrophe and each backslash, CR or LF
 * into one space, so "\r\n" gives two spaces, while UTF-8 bytes pass unchanged.
 */
#include "exchange/usdDocText.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(UsdDocText, QuotesAndLineBreaksCannotEndTheDocString) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a\"b", "a'b"},
        {"C:\\grooms\\fox.groom", "C: grooms fox.groom"},
        {"one\ntwo\r\nthree", "one two  three"},
        {"\"\\\n", "'  "},
        {"caf\xc3\xa9 'x'", "caf\xc3\xa9 'x'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(usdDocText(c.text), c.expected) << c.text;
}

} // namespace
} // namespace velloran
