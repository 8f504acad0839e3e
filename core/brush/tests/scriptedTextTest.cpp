/*
 * Pins down how script arguments are read: readDouble, readFloat and readInt on tables of accepted
 * and refused texts, then trimSpaces and splitAtSpaces on UTF-8 white space. The number readers
 * return a value and report through a bool whether the text was accepted, and the tests check
 * both, since a refused text still has a defined value.
 */
#include "brush/detail/scriptedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace velloran::detail {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// The readings as the application's Qt reads the same texts (QString::toDouble, toFloat and
// toInt in base 10), which the scripted texts have always gone through.
TEST(scriptedText, NumbersReadAsTheApplicationReadsThem) {
    // A malformed text gives 0 and false, but one that is too large gives a signed infinity and
    // false. The float columns differ where only the double fits: 3.4028235e38 is a hair above the
    // largest float, so it is refused rather than rounded down. 1e-39 is below the normal floats
    // but still held as a subnormal one, so it passes; 1e-46 would become 0 and is refused.
    const struct {
        const char* text;
        double number;
        bool numberOk;
        float single;
        bool singleOk;
    } cases[] = {
        {"5", 5.0, true, 5.0f, true},
        {"+5", 5.0, true, 5.0f, true},
        {"-5", -5.0, true, -5.0f, true},
        {"5.", 5.0, true, 5.0f, true},
        {".5", 0.5, true, 0.5f, true},
        {"00.5", 0.5, true, 0.5f, true},
        {"1e3", 1000.0, true, 1000.0f, true},
        {"1E+3", 1000.0, true, 1000.0f, true},
        {"1e-3", 0.001, true, 0.001f, true},
        {"inf", inf, true, float(inf), true},
        {"-INF", -inf, true, -float(inf), true},
        {"+Inf", inf, true, float(inf), true},
        {".", 0.0, false, 0.0f, false},
        {"-", 0.0, false, 0.0f, false},
        {"", 0.0, false, 0.0f, false},
        {"1e", 0.0, false, 0.0f, false},
        {"e3", 0.0, false, 0.0f, false},
        {"1e3.5", 0.0, false, 0.0f, false},
        {"infinity", 0.0, false, 0.0f, false},
        {"-nan", 0.0, false, 0.0f, false},
        {"+-5", 0.0, false, 0.0f, false},
        {"0x10", 0.0, false, 0.0f, false},
        {"1,5", 0.0, false, 0.0f, false},
        {"5f", 0.0, false, 0.0f, false},
        {"1 2", 0.0, false, 0.0f, false},
        {"\xef\xbc\x91", 0.0, false, 0.0f, false}, // a fullwidth digit one
        // Too large for a double: infinity; too small: 0, both refused.
        {"1e400", inf, false, float(inf), false},
        {"-1e400", -inf, false, -float(inf), false},
        {"1e-400", 0.0, false, 0.0f, false},
        {"2e-324", 0.0, false, 0.0f, false},
        // A double, but past a float's range, or lost as a float.
        {"1e39", 1e39, true, float(inf), false},
        {"3.4028235e38", 3.4028235e38, true, float(inf), false},
        {"1e-46", 1e-46, true, 0.0f, false},
        {"1e-310", 1e-310, true, 0.0f, false},
        {"1e-39", 1e-39, true, 1e-39f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as the opposite of the expected answer, so a reader that forgets to set it fails.
        bool ok = !c.numberOk;
        EXPECT_EQ(readDouble(c.text, ok), c.number);
        EXPECT_EQ(ok, c.numberOk);
        ok = !c.singleOk;
        EXPECT_EQ(readFloat(c.text, ok), c.single);
        EXPECT_EQ(ok, c.singleOk);
    }
    // NaN equals nothing, itself included, so it cannot stand in the table above and needs isnan.
    for (const char* text : {"nan", "NaN", "NAN"}) {
        bool ok = false;
        EXPECT_TRUE(std::isnan(readDouble(text, ok))) << text;
        EXPECT_TRUE(ok) << text;
        EXPECT_TRUE(std::isnan(readFloat(text, ok))) << text;
        EXPECT_TRUE(ok) << text;
    }
}

TEST(scriptedText, WholeNumbersAreDecimalAnd32Bits) {
    // Every refused text gives 0, with no clamping to the nearest limit. The lowest value is
    // written as a subtraction because 2147483648 alone does not fit an int. The row of twenty
    // nines is too large even for 64 bits, so it also catches a reader that wraps in a wider type.
    const struct {
        const char* text;
        int32_t value;
        bool ok;
    } cases[] = {
        {"7", 7, true},
        {"007", 7, true},
        {"+5", 5, true},
        {"-0", 0, true},
        {"2147483647", 2147483647, true},
        {"-2147483648", -2147483647 - 1, true},
        {"2147483648", 0, false},
        {"-2147483649", 0, false},
        {"99999999999999999999", 0, false},
        {"5.0", 0, false},
        {"1e3", 0, false},
        {"0x10", 0, false},
        {"+-5", 0, false},
        {"--5", 0, false},
        {"-", 0, false},
        {"", 0, false},
        {"abc", 0, false},
    };
    for (const auto& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(readInt(c.text, ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

// Unicode's spaces count, as the application's trimming and splitting count them; a zero-width
// space and the Mongolian vowel separator (no spaces in today's Unicode) do not.
TEST(scriptedText, WhiteSpaceIsUnicodesAtBothEndsAndBetweenPieces) {
    // The spaces take one, two or three bytes in UTF-8, so a test of single bytes would miss the
    // longer ones.
    const std::string spaces = " \t\n\v\f\r\xc2\x85\xc2\xa0\xe1\x9a\x80\xe2\x80\x80\xe2\x80\x8a"
                               "\xe2\x80\xa8\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\x9f\xe3\x80\x80";
    EXPECT_EQ(trimSpaces(spaces + "a b" + spaces), "a b");
    EXPECT_EQ(trimSpaces(spaces), "");
    EXPECT_EQ(trimSpaces("\xe2\x80\x8bx\xe1\xa0\x8e"), "\xe2\x80\x8bx\xe1\xa0\x8e");
    // The letter's last byte is also the last byte of one of the spaces above, so trimming must
    // compare whole characters from the end.
    EXPECT_EQ(trimSpaces("\xc3\xa9"), "\xc3\xa9") << "a letter is no space";

    // A run of spaces separates once and makes no empty pieces. "d" stands in a literal of its own
    // because a hex escape takes in every hex digit that follows it. The pieces are string views,
    // so they are compared in the same expression that builds the text.
    EXPECT_EQ(splitAtSpaces(spaces + "a" + spaces + "bc\xe3\x80\x80" + "d" + spaces),
              (std::vector<std::string_view>{"a", "bc", "d"}));
    EXPECT_EQ(splitAtSpaces("x\xe2\x80\x8by"), (std::vector<std::string_view>{"x\xe2\x80\x8by"}));
    EXPECT_TRUE(splitAtSpaces(spaces).empty());
    EXPECT_TRUE(splitAtSpaces("").empty());
}

} // namespace
} // namespace velloran::detail
