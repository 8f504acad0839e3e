// Whether undo and redo have something to restore, for the transfer markers and a photo's
// annotations alike.
#include "reference/MarkerEditor.h"
#include "reference/ReferencePhotoState.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

// Only the x position differs between points; the surface location stays the same.
MarkerPoint meshPoint(float x) { return {{0, 0.0f, 0.0f}, {x, 0.0f, 0.0f}, 0}; }

TEST(HistoryQueries, MarkerEditorTellsWhatUndoAndRedoWouldRestore) {
    MarkerEditor editor;
    EXPECT_FALSE(editor.canUndo());
    EXPECT_FALSE(editor.canRedo());

    // The two sides of one pair, recorded as separate steps, so two undos are needed to get back
    // to the start.
    editor.addMarker(0, meshPoint(1));
    editor.addMarker(1, meshPoint(2));
    EXPECT_TRUE(editor.canUndo());
    EXPECT_FALSE(editor.canRedo());

    EXPECT_TRUE(editor.undo());
    EXPECT_TRUE(editor.canUndo());
    EXPECT_TRUE(editor.canRedo());
    EXPECT_TRUE(editor.undo());
    // The start of the history: nothing left to undo, as undo itself says.
    EXPECT_FALSE(editor.canUndo());
    // An undo that fails at the start returns false and leaves the redo steps in place, as the
    // next check shows.
    EXPECT_FALSE(editor.undo());
    EXPECT_TRUE(editor.canRedo());
    EXPECT_TRUE(editor.redo());
    EXPECT_TRUE(editor.redo());
    EXPECT_FALSE(editor.canRedo());
    EXPECT_FALSE(editor.redo());

    // Leaves one step to undo and one to redo, so restore has to clear both directions. The
    // restored pair then becomes the new start of the history.
    editor.undo();
    editor.restore({{{{0, 0.0f, 0.0f}, {1, 0, 0}}, {{0, 0.0f, 0.0f}, {2, 0, 0}}}});
    EXPECT_FALSE(editor.canUndo());
    EXPECT_FALSE(editor.canRedo());
    EXPECT_EQ(editor.markers().pairCount(), 1u);
}

TEST(HistoryQueries, PhotoStateTellsWhatUndoAndRedoWouldRestore) {
    ReferencePhotoState state;
    EXPECT_FALSE(state.canUndo());
    EXPECT_FALSE(state.canRedo());

    state.addLandmark(0, photoPoint(1, 2));
    EXPECT_TRUE(state.canUndo());
    EXPECT_FALSE(state.canRedo());
    EXPECT_TRUE(state.undo());
    EXPECT_FALSE(state.canUndo());
    // The empty state is the start of the history, so the single landmark gives exactly one undo.
    EXPECT_FALSE(state.undo());
    EXPECT_TRUE(state.canRedo());
    EXPECT_TRUE(state.redo());
    EXPECT_FALSE(state.canRedo());
    EXPECT_FALSE(state.redo());

    // Puts a step on the redo side, so the checks after load show that loading drops it and does
    // not count as an undoable edit itself.
    state.undo();
    PhotoAnnotations saved;
    saved.landmarks.add(0, photoPoint(3, 4));
    state.load(saved);
    EXPECT_FALSE(state.canUndo());
    EXPECT_FALSE(state.canRedo());
}

} // namespace
} // namespace velloran
