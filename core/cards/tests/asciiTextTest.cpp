/*
 * Checks that trimming strips spaces, tabs and line ends at both ends, and that lower-casing
 * leaves bytes outside ASCII unchanged.
 */
#include "cards/asciiText.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(AsciiText, TrimsOnlyBlanksAndLowersOnlyAsciiLetters) {
    EXPECT_EQ(trimWhitespace(" \t My Preset \r\n"), "My Preset");
    EXPECT_EQ(trimWhitespace(" \t\r\n"), "");
    EXPECT_EQ(trimWhitespace("\va\v"), "\va\v") << "other control bytes stay";
    EXPECT_EQ(toLowerAscii("Unity HDRP \xc3\x84"), "unity hdrp \xc3\x84");
}

} // namespace
} // namespace velloran
