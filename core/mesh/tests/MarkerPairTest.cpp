/*
 * Follows marker pairs from JSON text to points on two scalps. Parsing and writing are checked
 * against each other and against fixed texts, with errors compared through the message of the
 * std::invalid_argument they raise. Resolving then turns each side, a face with u and v or else a
 * stored point, into a location and position on its own mesh. The two expect helpers compare
 * floats exactly, so the round trips must lose nothing.
 */
#include "mesh/MarkerPair.h"

#include "mesh/ScalpMesh.h"

#include "invalidArgumentMessage.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace velloran {
namespace {

using testkit::invalidArgumentMessage;

// The unit square in z = 0 as two triangles.
ScalpMesh unitSquare() {
    // The triangles share the diagonal from (0, 0) to (1, 1): points with y below x lie on face 0,
    // those with y above x on face 1.
    return ScalpMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
}

void expectSide(const MarkerSide& side, const MarkerSide& expected, const std::string& what) {
    EXPECT_EQ(side.location.face, expected.location.face) << what;
    EXPECT_EQ(side.location.u, expected.location.u) << what;
    EXPECT_EQ(side.location.v, expected.location.v) << what;
    EXPECT_EQ(side.point, expected.point) << what;
}

void expectPairs(const std::vector<MarkerPair>& pairs, const std::vector<MarkerPair>& expected,
                 const std::string& what) {
    // A fatal assertion leaves only this helper, which is enough to keep the loop from indexing
    // past the shorter list; the calling test goes on with its next case.
    ASSERT_EQ(pairs.size(), expected.size()) << what;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        expectSide(pairs[i].oldSide, expected[i].oldSide, what + " old " + std::to_string(i));
        expectSide(pairs[i].newSide, expected[i].newSide, what + " new " + std::to_string(i));
    }
}

TEST(MarkerPair, ReadsPairsFromJson) {
    // What a side with only a zero point parses to: face -1 means no face, and u and v are then 0.
    const MarkerSide origin{{-1, 0, 0}, {0, 0, 0}};
    struct Case {
        std::string text;
        std::vector<MarkerPair> pairs;
    };
    // Absent u, v and point read as zeros, as in the first new side with just a face. Blank text
    // counts as an empty list, not as a parse error.
    const std::vector<Case> cases = {
        {"", {}},
        {" \n\t\r", {}},
        {"[]", {}},
        {R"([{"old":{"point":[0,0,0]},"new":{"face":3}}])", {{origin, {{3, 0, 0}, {0, 0, 0}}}}},
        // u and v count only with a face; other keys are ignored.
        {R"([{"old":{"u":0.5,"v":0.25,"point":[1,2,3],"note":"nose"},
              "new":{"face":2,"u":0.5,"v":0.25,"point":[4,5,6]}, "id": 7}])",
         {{{{-1, 0, 0}, {1, 2, 3}}, {{2, 0.5f, 0.25f}, {4, 5, 6}}}}},
        // Faces outside the 32-bit range count as absent; fractions truncate.
        {R"([{"old":{"face":1e12,"point":[1,1,1]},"new":{"face":3000000000,"point":[2,2,2]}},
             {"old":{"face":-3000000000,"point":[3,3,3]},"new":{"face":2.7}}])",
         {{{{-1, 0, 0}, {1, 1, 1}}, {{-1, 0, 0}, {2, 2, 2}}},
          {{{-1, 0, 0}, {3, 3, 3}}, {{2, 0, 0}, {0, 0, 0}}}}},
    };
    for (const Case& c : cases)
        expectPairs(parseMarkerPairs(c.text), c.pairs, c.text);
}

TEST(MarkerPair, ReportsBadJsonWithThePrefix) {
    const std::string prefix = "transfer markers: ";
    struct Case {
        std::string text;
        std::string message; // the whole message after the prefix, or a part of it
        bool whole;
    };
    // A point at the origin is still a point, so the fifth case fails for its empty new side, not
    // for its old one. A face of 1e12 counts as absent and leaves its side with nothing. Cases
    // marked false quote only a part, since the rest of the message is the JSON library's wording.
    const std::vector<Case> cases = {
        {"{}", "not a list of marker pairs", true},
        {"5", "not a list of marker pairs", true},
        {R"([{"old":{"face":-1},"new":{"point":[1,2,3]}}])",
         "a marker side has neither a face nor a point", true},
        {R"([{"old":{"face":1e12},"new":{"point":[1,2,3]}}])",
         "a marker side has neither a face nor a point", true},
        {R"([{"old":{"point":[0,0,0]},"new":{}}])", "a marker side has neither a face nor a point",
         true},
        {R"([{"old":{"point":[0,0,0]}}])", "key 'new' not found", false},
        {R"([{"new":{"point":[0,0,0]}}])", "key 'old' not found", false},
        {R"([{"old":{"face":"2"},"new":{"face":1}}])", "type must be number, but is string", false},
        {R"([{"old":{"face":1,"u":true},"new":{"face":1}}])", "type must be number, but is boolean",
         false},
        {R"([{"old":{"point":[1,2]},"new":{"face":1}}])", "array index 2 is out of range", false},
        {R"([3])", "cannot use at() with number", false},
        {R"([{"old":{"point":[0,0,0]},"new":{"face":1}})", "parse error", false},
        {"// comment\n[]", "parse error", false},
    };
    for (const Case& c : cases) {
        const std::string message = invalidArgumentMessage([&] { parseMarkerPairs(c.text); });
        if (c.whole) {
            EXPECT_EQ(message, prefix + c.message) << c.text;
        } else {
            // Searching backwards from position 0 can match only at the start, so this tests that
            // the message begins with the prefix.
            EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
}

TEST(MarkerPair, WritesCompactSortedJsonThatReadsBack) {
    // The new side has face -1, so its face, u and v are left out although u and v are 0.5. Keys
    // come out in alphabetical order, which puts new before old.
    const std::vector<MarkerPair> one = {
        {{{2, 0.25f, 0.5f}, {1, 2, 3}}, {{-1, 0.5f, 0.5f}, {4, 5.5f, 6}}}};
    EXPECT_EQ(markerPairsJson(one),
              R"([{"new":{"point":[4.0,5.5,6.0]},"old":{"face":2,"point":[1.0,2.0,3.0],)"
              R"("u":0.25,"v":0.5}}])");
    EXPECT_EQ(markerPairsJson({}), "[]");

    // Values such as 0.1f, 1e-7f and a third have no short exact decimal, so they show whether
    // enough digits are written to get the same float back.
    const std::vector<MarkerPair> pairs = {
        {{{0, 0.1f, 0.7f}, {0.1f, -2.5f, 1e-7f}}, {{-5, 0.3f, 0.3f}, {1e20f, 3, -0.0f}}},
        {{{123456, 1.0f / 3.0f, 0}, {0, 0, 0}}, {{7, 0, 1}, {-1, -2, -3}}},
    };
    std::vector<MarkerPair> expected = pairs;
    // Face -5 is no face: it comes back as -1, and its u and v of 0.3 are lost. The point
    // survives.
    expected[0].newSide.location = {-1, 0, 0};
    expectPairs(parseMarkerPairs(markerPairsJson(pairs)), expected, "round trip");
}

TEST(MarkerPair, NonFiniteNumbersAreWrittenAsNullAndReadBackAsZero) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<MarkerPair> pairs = {
        {{{1, nan, 0.25f}, {inf, 2, -inf}}, {{-1, 0, 0}, {3, nan, 4}}},
        {{{2, 0.5f, inf}, {5, 6, 7}}, {{0, 0.125f, 0.5f}, {8, 9, 10}}},
    };
    // JSON has no literal for infinity or NaN. The expected zeros also make the comparison
    // possible, as a NaN would not equal itself.
    const std::string text = markerPairsJson(pairs);
    EXPECT_NE(text.find("null"), std::string::npos) << text;
    const std::vector<MarkerPair> expected = {
        {{{1, 0, 0.25f}, {0, 2, 0}}, {{-1, 0, 0}, {3, 0, 4}}},
        {{{2, 0.5f, 0}, {5, 6, 7}}, {{0, 0.125f, 0.5f}, {8, 9, 10}}},
    };
    expectPairs(parseMarkerPairs(text), expected, text);
}

TEST(MarkerPair, ChecksForCoincidentMarkers) {
    // Markers are numbered from 1 in messages, so the points at indices 1 and 2 are markers 2 and
    // 3.
    const std::string message2and3 = "markers 2 and 3 are at one point of the new scalp: move or "
                                     "remove one";
    struct Case {
        std::vector<Vec3f> points;
        std::string side;
        std::string message; // empty: passes
    };
    // A gap of 0.00005 counts as one point and a gap of 0.001 does not, so the tolerance lies
    // between them. With several coincident pairs the first is named: 1 and 2 out of three equal
    // points, and 2 and 4 ahead of 3 and 5.
    const std::vector<Case> cases = {
        {{}, "old", ""},
        {{{0, 0, 0}}, "old", ""},
        {{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, "new", message2and3},
        {{{0, 0, 0}, {1, 0, 0}, {1.00005f, 0, 0}}, "new", message2and3},
        {{{0, 0, 0}, {1, 0, 0}, {1.001f, 0, 0}}, "new", ""},
        {{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}},
         "old",
         "markers 1 and 2 are at one point of the old scalp: move or remove one"},
        {{{0, 0, 0}, {5, 0, 0}, {0, 5, 0}, {5, 0, 0}, {0, 5, 0}},
         "old",
         "markers 2 and 4 are at one point of the old scalp: move or remove one"},
    };
    for (const Case& c : cases) {
        const std::string message = invalidArgumentMessage([&] { checkMarkers(c.points, c.side); });
        // The helper returns this placeholder when nothing was thrown, so a passing check is
        // compared like a failing one.
        EXPECT_EQ(message, c.message.empty() ? "<no std::invalid_argument>" : c.message)
            << c.points.size() << " points";
    }
}

TEST(MarkerPair, ResolvesEachSideOnItsOwnScalp) {
    const ScalpMesh square = unitSquare();
    // Twice as wide and at z = 1, so a side resolved on the wrong scalp gets a visibly different
    // point.
    const ScalpMesh raised({{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}}, {{0, 1, 2}, {0, 2, 3}});
    const ScalpMesh empty;

    // Valid location: its position; invalid: the stored point.
    EXPECT_EQ(markerSidePoint({{1, 0.5f, 0.5f}, {9, 9, 9}}, raised), (Vec3f{1, 2, 1}));
    // With two triangles the last valid face is 1, so face 2 is already out of range.
    EXPECT_EQ(markerSidePoint({{2, 0.5f, 0.5f}, {9, 9, 9}}, raised), (Vec3f{9, 9, 9}));

    const std::vector<MarkerPair> pairs = {
        // A face past the triangles moves to the closest point of the stored point.
        {{{5, 0.1f, 0.1f}, {0.75f, 0.25f, 3}}, {{0, 0.5f, 0.25f}, {9, 9, 9}}},
        // No face and no point: the closest point to the origin.
        {{{-1, 0, 0}, {0, 0, 0}}, {{-1, 0, 0}, {0, 0, 0}}},
    };
    // The first old side drops from (0.75, 0.25, 3) straight down to (0.75, 0.25, 0), which has y
    // below x and so lies on face 0.
    const std::vector<MarkerPair> resolved = markerPointPairs(pairs, square, raised);
    ASSERT_EQ(resolved.size(), 2u);
    EXPECT_EQ(resolved[0].oldSide.location.face, 0);
    EXPECT_EQ(square.positionAt(resolved[0].oldSide.location), (Vec3f{0.75f, 0.25f, 0}));
    EXPECT_EQ(resolved[0].oldSide.point, square.positionAt(resolved[0].oldSide.location));
    // A valid location is kept, but its stored (9, 9, 9) is replaced by the position there: corner
    // weights 0.25, 0.5 and 0.25 give (1.5, 0.5, 1).
    expectSide(resolved[0].newSide, {{0, 0.5f, 0.25f}, raised.positionAt({0, 0.5f, 0.25f})},
               "valid new side");
    // Only the points are compared here: the closest spot is corner 0, which both triangles share,
    // so either face would describe it.
    EXPECT_EQ(resolved[1].oldSide.point, (Vec3f{0, 0, 0}));
    EXPECT_EQ(resolved[1].newSide.point, (Vec3f{0, 0, 1}));
    EXPECT_EQ(pairs[0].oldSide.location.face, 5) << "the input is not changed";

    // Without triangles the side keeps its point and stays without a face.
    const std::vector<MarkerPair> onEmpty = markerPointPairs(pairs, empty, empty);
    // The side came in with face 5 and u and v of 0.1; with nothing to project onto, that location
    // is reset instead of carried through.
    expectSide(onEmpty[0].oldSide, {{-1, 0, 0}, {0.75f, 0.25f, 3}}, "empty scalp");
}

} // namespace
} // namespace velloran
