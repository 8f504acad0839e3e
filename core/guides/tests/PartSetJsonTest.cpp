/*
 * Pins down the JSON form of a PartSet: which texts readPartSet accepts, how it converts odd
 * numbers, and the exact text writePartSet produces. Refusals go through readFailure, which turns
 * the exception into a string so that a table of inputs can be checked in one loop. onePoint wraps
 * the text of one point in an otherwise valid section, so only the point can be at fault. The
 * later tests write a set and read it back: finite values return equal, while NaN and infinity
 * return as zero.
 */
#include "guides/PartSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace velloran {
namespace {

// The message of the std::runtime_error readPartSet throws, or a marker when it reads.
std::string readFailure(const std::string& text) {
    // Another exception type is not caught here and fails the calling test, so the type of the
    // error is checked along with its text.
    try {
        readPartSet(text);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<read>";
}

std::string onePoint(const std::string& point) {
    return R"({"parts":[{"name":"a","points":[)" + point + "]}]}";
}

TEST(PartSetJson, BlankTextReadsAsAnEmptySet) {
    // Blank text is not valid JSON, yet it reads as an empty set, as does an object without
    // "parts". A lone "null" or "{" is refused in the next test.
    for (const std::string text : {"", " \t\r\n", "{}", R"({"version":1})", R"({"parts":[]})"})
        EXPECT_TRUE(readPartSet(text).parts.empty()) << text;
}

TEST(PartSetJson, EveryReadFailureCarriesThePrefix) {
    const std::string prefix = "invalid part data: ";
    // Wrong containers come first, then points that are too short or hold something other than
    // numbers, then bad versions and trailing text. A null face is refused here, although null as
    // the second or third entry of a point reads as 0. Booleans do not pass as numbers.
    const std::vector<std::string> failing = {"null",
                                              "[]",
                                              "{",
                                              R"({"parts":{}})",
                                              R"({"parts":[1]})",
                                              R"({"parts":[{"points":[]}]})",
                                              R"({"parts":[{"name":7,"points":[]}]})",
                                              R"({"parts":[{"name":"a"}]})",
                                              R"({"parts":[{"name":"a","points":{}}]})",
                                              onePoint("[3,0.25]"),
                                              onePoint("3"),
                                              onePoint(R"(["3",0,0])"),
                                              onePoint("[true,0,0]"),
                                              onePoint("[null,0,0]"),
                                              onePoint(R"([3,"u",0])"),
                                              R"({"version":"1"})",
                                              R"({"version":true})",
                                              "{} x"};
    // rfind with position 0 can only match at the start, so a result of 0 means the message begins
    // with the prefix. The "<read>" marker gives npos and fails.
    for (const std::string& text : failing)
        EXPECT_EQ(readFailure(text).rfind(prefix, 0), 0u) << text << ": " << readFailure(text);
    EXPECT_EQ(readFailure(R"({"version":2,"parts":[]})"),
              prefix + "part data version is newer than this Velloran supports");
    // 1e30 fits no integer type, so it has to count as newer instead of being converted to some
    // small version first.
    EXPECT_EQ(readFailure(R"({"version":1e30})"),
              prefix + "part data version is newer than this Velloran supports");
    // Nothing below 2 is refused, whether zero, negative, fractional or far below the integer
    // range.
    for (const std::string old : {"0", "-3", "1.5", "-1e30"})
        EXPECT_EQ(readFailure(R"({"version":)" + old + "}"), "<read>") << old;
}

TEST(PartSetJson, PointsReadTheirFirstThreeEntries) {
    struct Case {
        std::string point;
        StrandRoot expected;
    };
    // A face is cut towards zero, so 2.9 gives 2 and -0.5 gives 0. Outside the 32-bit range it
    // becomes -1: 4294967304 is 2^32 + 8 and would wrap to the valid looking face 8 if it were
    // simply narrowed. 2147483647 is the largest face that is kept. A fourth entry, such as the 7
    // in the first case, is ignored.
    const std::vector<Case> cases = {
        {"[3,0.25,0.5,7]", {3, 0.25f, 0.5f}},
        {"[2.9,0,0]", {2, 0, 0}},
        {"[-0.5,0,0]", {0, 0, 0}},
        {"[-1.5,0,0]", {-1, 0, 0}},
        {"[1e30,0,0]", {-1, 0, 0}},
        {"[-1e30,0,0]", {-1, 0, 0}},
        {"[4294967304,0,0]", {-1, 0, 0}},
        {"[2147483647,0,0]", {2147483647, 0, 0}},
        {"[-2147483649,0,0]", {-1, 0, 0}},
        {"[1,null,0.75]", {1, 0, 0.75f}},
        {"[1,0.75,null]", {1, 0.75f, 0}},
    };
    for (const Case& c : cases) {
        const PartSet set = readPartSet(onePoint(c.point));
        ASSERT_EQ(set.parts.size(), 1u) << c.point;
        ASSERT_EQ(set.parts[0].points.size(), 1u) << c.point;
        EXPECT_EQ(set.parts[0].points[0], c.expected) << c.point;
    }
}

TEST(PartSetJson, PartsKeepTheirOrderAndRepeatedNames) {
    const PartSet set =
        readPartSet(R"({"version":1,"extra":0,"parts":[{"name":"a","points":[[1,0,0]],"colour":1},)"
                    R"({"name":"b","points":[]},{"name":"a","points":[[2,0,0],[3,0,0]]}]})");
    ASSERT_EQ(set.parts.size(), 3u);
    EXPECT_EQ(set.parts[1].name, "b");
    EXPECT_TRUE(set.parts[1].points.empty());
    // Of two parts with the same name find gives the first, as a pointer into the set itself. The
    // match is case sensitive.
    EXPECT_EQ(set.find("a"), &set.parts[0]);
    EXPECT_EQ(set.find("A"), nullptr);
}

TEST(PartSetJson, WrittenCompactlyWithShortestNumbers) {
    // Members are written in alphabetical order, and the version appears even when there are no
    // parts.
    EXPECT_EQ(writePartSet(PartSet{}), R"({"parts":[],"version":1})");
    PartSet set;
    // The bytes c3 a9 are UTF-8 for one accented letter and are written unescaped. 0.1f is widened
    // to double first, which is why it takes the digits 0.10000000149011612. Negative zero keeps
    // its sign.
    set.parts.push_back({"crown \xc3\xa9", {{3, 0.5f, 0.1f}, {-1, 0, -0.0f}}});
    EXPECT_EQ(writePartSet(set), "{\"parts\":[{\"name\":\"crown \xc3\xa9\",\"points\":[[3,0.5,"
                                 "0.10000000149011612],[-1,0.0,-0.0]]}],\"version\":1}");
}

TEST(PartSetJson, WritingThenReadingGivesTheSameSet) {
    PartSet set;
    // The values strain the number format: thirds have no finite binary form, 0.99999994f is the
    // float just below 1, and 3.4028235e38f is the largest finite one.
    set.parts.push_back({"a", {{0, 1.0f / 3, 2.0f / 3}, {7, 1e-30f, 0.99999994f}}});
    set.parts.push_back({"", {}});
    set.parts.push_back({"a", {{2147483647, -0.0f, 3.4028235e38f}}});
    EXPECT_EQ(readPartSet(writePartSet(set)), set);
    // -0 survives: its bits take part in the hash.
    EXPECT_EQ(std::signbit(readPartSet(writePartSet(set)).parts[2].points[0].u), true);
}

TEST(PartSetJson, NonFiniteCoordinatesComeBackAsZero) {
    // Written as null, read as 0: the part keeps its place on its triangle and the rest of the
    // section stays readable.
    PartSet set;
    set.parts.push_back({"a",
                         {{4, std::numeric_limits<float>::quiet_NaN(), 0.25f},
                          {5, 0.5f, std::numeric_limits<float>::infinity()}}});
    const std::string text = writePartSet(set);
    EXPECT_EQ(text,
              R"({"parts":[{"name":"a","points":[[4,null,0.25],[5,0.5,null]]}],"version":1})");
    const PartSet back = readPartSet(text);
    ASSERT_EQ(back.parts.size(), 1u);
    EXPECT_EQ(back.parts[0].points, (std::vector<StrandRoot>{{4, 0, 0.25f}, {5, 0.5f, 0}}));
}

TEST(PartSetJson, NamesThatAreNotUtf8CannotBeWritten) {
    PartSet set;
    set.parts.push_back({"bad \xff name", {}});
    // The byte ff cannot occur in UTF-8. The exception type is left open here, unlike for reading.
    EXPECT_ANY_THROW(writePartSet(set));
}

} // namespace
} // namespace velloran
