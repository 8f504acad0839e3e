/*
 * Checks that trimming strips spaces, tabs, carriage returns and newlines from both ends, and that
 * case changes leave bytes other than ASCII letters alone.
 */
#include "strands/asciiText.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(AsciiText, TrimsOnlyBlanksAndChangesCaseOfOnlyAsciiLetters) {
    EXPECT_EQ(trimBlanks(" \t My Preset \r\n"), "My Preset");
    EXPECT_EQ(trimBlanks(" \t\r\n"), "");
    EXPECT_EQ(trimBlanks("\va\v"), "\va\v") << "other control bytes stay";
    EXPECT_EQ(toLowerAscii("Unity HDRP \xc3\x84"), "unity hdrp \xc3\x84");
    EXPECT_EQ(asciiUpper('z'), 'Z');
    // '{' directly follows 'z' and '@' directly precedes 'A', so a range one too wide fails.
    EXPECT_EQ(asciiUpper('{'), '{');
    EXPECT_EQ(asciiLower('@'), '@');
    EXPECT_EQ(asciiLower('\xc4'), '\xc4');
}

} // namespace
} // namespace velloran
