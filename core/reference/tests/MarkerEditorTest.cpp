/*
 * Exercises the editing of marker points on two sides together with its undo and redo history.
 * Edits store a snapshot to return to, except for moves folded into the step before them. The
 * revision rises with each change, including undo and redo, and stays put when a call is refused
 * or has nothing to do. Twin ids are handed out by a counter that undo doesn't turn back.
 */
#include "reference/MarkerEditor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace velloran {
namespace {

// The twin id is 0, which marks a point without a twin.
MarkerPoint at(float x, float y = 0.0f, float z = 0.0f) { return {{0, 0.0f, 0.0f}, {x, y, z}, 0}; }

// The first point of each pair belongs to side 0 and the second to side 1, both at the pair's
// index.
std::vector<MarkerPair> twoPairs() {
    return {{{{1, 0.5f, 0.0f}, {1, 0, 0}}, {{2, 0.0f, 0.5f}, {1, 1, 0}}},
            {{{3, 0.0f, 0.0f}, {2, 0, 0}}, {{-1, 0.0f, 0.0f}, {2, 1, 0}}}};
}

TEST(MarkerEditor, PlacingWithinTheRadiusAddsOnePointWithoutATwin) {
    MarkerEditor editor;
    // The twin lies exactly the radius away: a point on the mirror plane.
    EXPECT_EQ(editor.placeMarker(0, at(0), at(3, 4), 5.0f), 0u);
    ASSERT_EQ(editor.markers().sides[0].size(), 1u);
    EXPECT_EQ(editor.markers().sides[0][0].twin, 0);
    EXPECT_EQ(editor.nextTwin(), 1);
    EXPECT_EQ(editor.revision(), 1);
}

TEST(MarkerEditor, PlacingFartherAddsTwinsUnderNewIdsInOneStep) {
    MarkerEditor editor;
    // An unrelated point at index 0 makes the returned index of the first new point differ from 0.
    editor.addMarker(0, at(9));
    // The distance is now about 5.0008, just beyond the radius, so both points are added.
    EXPECT_EQ(editor.placeMarker(0, at(0), at(3, 4.001f), 5.0f), 1u);
    EXPECT_EQ(editor.placeMarker(0, at(1), at(-1), 0.5f), 3u);
    const std::vector<MarkerPoint>& points = editor.markers().sides[0];
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[1].twin, 1);
    EXPECT_EQ(points[2].twin, 1);
    EXPECT_EQ(points[2].position, (Vec3f{3, 4.001f, 0}));
    EXPECT_EQ(points[3].twin, 2);
    EXPECT_EQ(points[4].twin, 2);
    EXPECT_EQ(editor.nextTwin(), 3);
    EXPECT_TRUE(editor.markers().sides[1].empty());
    // One step per placement.
    EXPECT_TRUE(editor.undo());
    EXPECT_EQ(editor.markers().sides[0].size(), 3u);
    // Ids are never reused.
    editor.placeMarker(0, at(1), at(-1), 0.5f);
    // Undo left three points, so the new pair starts at index 3; it gets id 3 although id 2 is no
    // longer in use.
    EXPECT_EQ(editor.markers().sides[0][3].twin, 3);
}

TEST(MarkerEditor, UndoKeepsTheNewest256Snapshots) {
    MarkerEditor editor;
    // One edit more than the history holds, so that exactly one snapshot is dropped.
    for (int i = 0; i < 257; ++i)
        editor.addMarker(0, at(static_cast<float>(i)));
    EXPECT_EQ(editor.revision(), 257);
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(editor.undo()) << i;
    EXPECT_FALSE(editor.undo());
    // The oldest snapshot (no points) was dropped: the first point stays.
    ASSERT_EQ(editor.markers().sides[0].size(), 1u);
    EXPECT_EQ(editor.markers().sides[0][0].position.x, 0.0f);
    // Each undo counts as a change, so the revision climbs while the markers go back; the refused
    // one adds nothing.
    EXPECT_EQ(editor.revision(), 257 + 256);
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(editor.redo()) << i;
    EXPECT_FALSE(editor.redo());
    EXPECT_EQ(editor.markers().sides[0].size(), 257u);
}

TEST(MarkerEditor, UndoAndRedoWalkTheHistory) {
    MarkerEditor editor;
    EXPECT_FALSE(editor.undo());
    EXPECT_FALSE(editor.redo());
    EXPECT_EQ(editor.revision(), 0);
    editor.addMarker(0, at(1));
    editor.addMarker(1, at(2));
    // A copy, since the editor's own markers change with the undos below.
    const MarkerPairs two = editor.markers();
    EXPECT_TRUE(editor.undo());
    EXPECT_TRUE(editor.undo());
    EXPECT_TRUE(editor.markers().isEmpty());
    EXPECT_TRUE(editor.redo());
    EXPECT_TRUE(editor.redo());
    EXPECT_EQ(editor.markers(), two);
    // Two adds, two undos and two redos make 6; the refused calls at the start don't count.
    EXPECT_EQ(editor.revision(), 6);
    // A new edit empties the redo list.
    EXPECT_TRUE(editor.undo());
    editor.addMarker(0, at(3));
    EXPECT_FALSE(editor.redo());
}

TEST(MarkerEditor, AFoldedMoveEmptiesRedoWithoutAStep) {
    MarkerEditor editor;
    editor.addMarker(0, at(1));
    editor.addMarker(0, at(2));
    // Leaves the first point in place and the second one waiting for redo.
    ASSERT_TRUE(editor.undo());
    const int64_t revision = editor.revision();
    // The false asks for no step of its own, so the move joins the add before it.
    editor.moveMarker(0, 0, at(5), false);
    EXPECT_EQ(editor.revision(), revision + 1);
    EXPECT_FALSE(editor.redo());
    EXPECT_EQ(editor.markers().sides[0][0].position.x, 5.0f);
    // The add and the folded move are one step.
    EXPECT_TRUE(editor.undo());
    EXPECT_TRUE(editor.markers().isEmpty());
    EXPECT_FALSE(editor.undo());
}

TEST(MarkerEditor, AMoveWithANewStepOrAfterRestorePushes) {
    // After setMarkers the move asks for a new step. After restore it asks to be folded, but there
    // is no earlier step to join, so it must push one all the same.
    for (const bool afterRestore : {false, true}) {
        MarkerEditor editor;
        if (afterRestore)
            editor.restore(twoPairs());
        else
            editor.setMarkers(twoPairs());
        editor.moveMarker(1, 1, {{4, 0.25f, 0.25f}, {7, 7, 7}, 5}, !afterRestore);
        // The twin id 5 passed in is ignored and the stored 0 stays.
        EXPECT_EQ(editor.markers().sides[1][1], (MarkerPoint{{4, 0.25f, 0.25f}, {7, 7, 7}, 0}))
            << afterRestore;
        ASSERT_TRUE(editor.undo()) << afterRestore;
        EXPECT_EQ(editor.markers().sides[1][1].position, (Vec3f{2, 1, 0})) << afterRestore;
        // A second undo finds the step of setMarkers, but nothing after restore, which leaves no
        // history.
        EXPECT_EQ(editor.undo(), !afterRestore) << afterRestore;
    }
}

TEST(MarkerEditor, BadIndicesThrowBeforeAnyStep) {
    MarkerEditor editor;
    editor.addMarker(0, at(1));
    const int64_t revision = editor.revision();
    EXPECT_THROW(editor.moveMarker(0, 1, at(2), true), std::out_of_range);
    EXPECT_THROW(editor.moveMarker(1, 0, at(2), false), std::out_of_range);
    EXPECT_THROW(editor.removeMarker(1, 0), std::out_of_range);
    EXPECT_EQ(editor.revision(), revision);
    // Exactly one undo succeeds, so the refused calls left no snapshot behind.
    EXPECT_TRUE(editor.undo());
    EXPECT_FALSE(editor.undo());
}

TEST(MarkerEditor, RemoveClearSetAndRestore) {
    MarkerEditor editor;
    // Clearing an editor without markers changes nothing and therefore records no step.
    editor.clearMarkers();
    EXPECT_EQ(editor.revision(), 0);
    EXPECT_FALSE(editor.undo());

    editor.setMarkers(twoPairs());
    const MarkerPairs& markers = editor.markers();
    ASSERT_EQ(markers.pairCount(), 2u);
    EXPECT_EQ(markers.sides[0][0], (MarkerPoint{{1, 0.5f, 0.0f}, {1, 0, 0}, 0}));
    EXPECT_EQ(markers.sides[1][1], (MarkerPoint{{-1, 0.0f, 0.0f}, {2, 1, 0}, 0}));

    // Removing on side 1 also takes the partner at index 0 on side 0, which leaves one whole pair.
    EXPECT_EQ(editor.removeMarker(1, 0), std::vector<std::size_t>{0});
    EXPECT_EQ(editor.markers().pairCount(), 1u);
    editor.clearMarkers();
    EXPECT_TRUE(editor.markers().isEmpty());
    EXPECT_TRUE(editor.undo());
    EXPECT_EQ(editor.markers().pairCount(), 1u);
    EXPECT_TRUE(editor.undo());
    EXPECT_EQ(editor.markers().pairCount(), 2u);
    EXPECT_TRUE(editor.undo());
    EXPECT_TRUE(editor.markers().isEmpty());

    const int64_t revision = editor.revision();
    // Three undone edits are waiting for redo at this point; restore drops them, yet still counts
    // as one change.
    editor.restore(twoPairs());
    EXPECT_EQ(editor.revision(), revision + 1);
    EXPECT_EQ(editor.markers().pairCount(), 2u);
    EXPECT_FALSE(editor.undo());
    EXPECT_FALSE(editor.redo());
}

} // namespace
} // namespace velloran
