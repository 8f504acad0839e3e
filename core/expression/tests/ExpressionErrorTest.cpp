/*
 * Checks the texts the expression errors carry: ScriptError adds its place to what() but keeps the
 * bare message, line and column apart, and it can be copied and caught as an ExpressionError.
 */
#include "expression/ExpressionError.h"

#include <gtest/gtest.h>

#include <string>

namespace velloran {
namespace {

TEST(ExpressionError, ScriptErrorPlacesItsMessage) {
    const ScriptError placed("bad thing", 2, 5);
    EXPECT_STREQ(placed.what(), "bad thing (line 2, column 5)");
    EXPECT_EQ(placed.message(), "bad thing");
    EXPECT_EQ(placed.line(), 2);
    EXPECT_EQ(placed.column(), 5);
    // A line and column of 0 mean no place, so nothing is appended.
    const ScriptError unplaced("no place", 0, 0);
    EXPECT_STREQ(unplaced.what(), "no place");

    const ScriptError copy = placed;
    EXPECT_STREQ(copy.what(), "bad thing (line 2, column 5)");
    EXPECT_EQ(copy.line(), 2);
    try {
        throw ScriptError("caught", 3, 14);
    } catch (const ExpressionError& error) {
        EXPECT_STREQ(error.what(), "caught (line 3, column 14)");
    }
    EXPECT_STREQ(ExpressionError(std::string("text")).what(), "text");
}

} // namespace
} // namespace velloran
