/*
 * Checks the two marker lists, whose points are partners when they share an index. Pairs and
 * unmatched points follow from the list lengths alone, while twin ids link points within one side.
 * Removal has to respect both links, so it may take several indices from both sides at once.
 * Indices are zero-based in calls and one-based in error messages.
 */
#include "reference/MarkerPairs.h"

#include "thrownMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velloran {
namespace {

// A side of `count` points, point i at (i, offset, 0) with twin id `twins[i]` when given.
std::vector<MarkerPoint> side(std::size_t count, float offset, std::vector<int32_t> twins = {}) {
    // Point i has x = i, so the points that survive a removal can be recognised by their x.
    std::vector<MarkerPoint> points;
    for (std::size_t i = 0; i < count; ++i)
        points.push_back({{static_cast<int32_t>(i), 0.25f, 0.5f},
                          {static_cast<float>(i), offset, 0.0f},
                          i < twins.size() ? twins[i] : 0});
    return points;
}

std::vector<float> xs(const std::vector<MarkerPoint>& points) {
    std::vector<float> result;
    for (const MarkerPoint& point : points)
        result.push_back(point.position.x);
    return result;
}

std::string outOfRangeMessage(const std::function<void()>& f) {
    return testkit::thrownMessage<std::out_of_range>(f);
}

TEST(MarkerPairs, CountsAndSummaries) {
    struct Case {
        std::size_t side0;
        std::size_t side1;
        std::size_t pairs;
        std::size_t unmatched;
        std::string summary;
    };
    // The shorter side gives the pairs and the difference in length gives the unmatched points: 3
    // and 5 points make 3 pairs and 2 unmatched, whichever side is longer.
    const std::vector<Case> cases = {
        {3, 5, 3, 2, "3 pairs, 2 unmatched"},
        {5, 3, 3, 2, "3 pairs, 2 unmatched"},
        {1, 1, 1, 0, "1 pair"},
        {0, 1, 0, 1, "0 pairs, 1 unmatched"},
        {2, 2, 2, 0, "2 pairs"},
        {1, 2, 1, 1, "1 pair, 1 unmatched"},
        {0, 0, 0, 0, "No markers"},
    };
    for (const Case& c : cases) {
        MarkerPairs markers;
        markers.sides = {side(c.side0, 0.0f), side(c.side1, 1.0f)};
        const std::string what = std::to_string(c.side0) + "/" + std::to_string(c.side1);
        EXPECT_EQ(markers.pairCount(), c.pairs) << what;
        EXPECT_EQ(markers.unmatchedCount(), c.unmatched) << what;
        EXPECT_EQ(markers.isEmpty(), c.side0 == 0 && c.side1 == 0) << what;
        EXPECT_EQ(markers.summaryOrNone(), c.summary) << what;
        // The caller's text appears only when both sides are empty; otherwise both summaries
        // agree.
        EXPECT_EQ(markers.summary("No landmarks"),
                  c.pairs + c.unmatched == 0 ? "No landmarks" : c.summary)
            << what;
        EXPECT_EQ(markers.pairs().size(), c.pairs) << what;
    }
}

TEST(MarkerPairs, PairsJoinTheSidesByIndexWithoutTwins) {
    MarkerPairs markers;
    // Twins 7 and 7 on side 0 must not affect the pairing, and its third point has no partner, so
    // two pairs remain.
    markers.sides = {side(3, 0.0f, {7, 7, 0}), side(2, 1.0f)};
    const std::vector<MarkerPair> pairs = markers.pairs();
    ASSERT_EQ(pairs.size(), 2u);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(pairs[i].oldSide.location, markers.sides[0][i].location) << i;
        EXPECT_EQ(pairs[i].oldSide.point, markers.sides[0][i].position) << i;
        EXPECT_EQ(pairs[i].newSide.location, markers.sides[1][i].location) << i;
        EXPECT_EQ(pairs[i].newSide.point, markers.sides[1][i].position) << i;
    }
}

TEST(MarkerPairs, AddingClearsOrSetsTwinsAndAnyNonzeroSideIsSideOne) {
    MarkerPairs markers;
    // The id 9 must not survive: adding a single point resets it to 0, and adding twins replaces
    // it with the given id.
    MarkerPoint point{{2, 0.1f, 0.2f}, {1, 2, 3}, 9};
    EXPECT_EQ(markers.add(0, point), 0u);
    EXPECT_EQ(markers.sides[0][0].twin, 0);
    EXPECT_EQ(markers.add(-3, point), 0u);
    // Side -3 filled index 0 of side 1, so side 5 reaches the same list and gets index 1.
    EXPECT_EQ(markers.add(5, point), 1u);
    EXPECT_EQ(markers.sides[1].size(), 2u);
    // Both twins are appended and the index of the first is returned, here 1 behind the point
    // already there.
    EXPECT_EQ(markers.addTwins(0, point, point, 4), 1u);
    ASSERT_EQ(markers.sides[0].size(), 3u);
    EXPECT_EQ(markers.sides[0][1].twin, 4);
    EXPECT_EQ(markers.sides[0][2].twin, 4);
}

TEST(MarkerPairs, BadIndicesThrowBeforeChangingAnything) {
    MarkerPairs markers;
    markers.sides = {side(2, 0.0f), side(3, 1.0f)};
    // A full copy, so that a partial change on either side would show at the end.
    const MarkerPairs before = markers;
    // Index 4 exists on neither side and is reported as point 5, counted from one.
    EXPECT_EQ(outOfRangeMessage([&] { markers.at(0, 4); }), "no marker point 5 on that side");
    EXPECT_EQ(outOfRangeMessage([&] { markers.at(1, 3); }), "no marker point 4 on that side");
    EXPECT_EQ(outOfRangeMessage([&] { markers.set(0, 2, {}); }), "no marker point 3 on that side");
    EXPECT_EQ(outOfRangeMessage([&] { markers.removeWithTwins(0, 2); }),
              "no marker point 3 on that side");
    EXPECT_EQ(markers, before);
}

TEST(MarkerPairs, SetKeepsTheStoredTwin) {
    MarkerPairs markers;
    markers.sides = {side(2, 0.0f, {0, 3}), {}};
    // The new point carries twin 0, but the link to its twin must outlast a move, so the stored 3
    // stays.
    markers.set(0, 1, {{5, 0.5f, 0.25f}, {9, 9, 9}, 0});
    EXPECT_EQ(markers.sides[0][1], (MarkerPoint{{5, 0.5f, 0.25f}, {9, 9, 9}, 3}));
}

TEST(MarkerPairs, RemovingTakesTwinsAndPartnersFromBothSides) {
    struct Case {
        std::string what;
        std::vector<int32_t> twins; // of side 0
        // The number of points on side 1, which get no twin ids.
        std::size_t side1;
        int side;
        std::size_t index;
        // The removed indices in ascending order, whichever twin was named.
        std::vector<std::size_t> removed;
        std::vector<float> left0; // x of the remaining points
        std::vector<float> left1;
    };
    // In the first case index 4 has twin id 2, which index 1 shares, so both go, along with their
    // partners on side 1. In the third case side 1 ends at index 1, so it has no partner to lose.
    const std::vector<Case> cases = {
        {"twins 1 and 4", {0, 2, 0, 0, 2, 0}, 6, 0, 4, {1, 4}, {0, 2, 3, 5}, {0, 2, 3, 5}},
        {"a lone point", {0, 2, 0, 0, 2, 0}, 6, 0, 2, {2}, {0, 1, 3, 4, 5}, {0, 1, 3, 4, 5}},
        {"the partner side is short", {0, 0, 0}, 2, 0, 2, {2}, {0, 1}, {0, 1}},
        {"from side 1", {}, 6, 1, 0, {0}, {1, 2}, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        MarkerPairs markers;
        // An empty twin list stands for three points without twins, not for an empty side.
        markers.sides = {side(c.twins.empty() ? 3 : c.twins.size(), 0.0f, c.twins),
                         side(c.side1, 1.0f)};
        // The return value covers the indices taken, while the lists below show that the remaining
        // points keep their order.
        EXPECT_EQ(markers.removeWithTwins(c.side, c.index), c.removed) << c.what;
        EXPECT_EQ(xs(markers.sides[0]), c.left0) << c.what;
        EXPECT_EQ(xs(markers.sides[1]), c.left1) << c.what;
    }
}

} // namespace
} // namespace velloran
