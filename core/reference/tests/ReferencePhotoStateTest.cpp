/*
 * Exercises editing through ReferencePhotoState: what an edit changes, which undo step it makes
 * and when it is refused. The history is observed through undoLabel, which names the step undo
 * would take back, and revision, which rises with every recorded change, undo and redo included. A
 * landmark move is special because it can join the step before it, so a drag is undone as a whole.
 * Editing calls check their input before touching the state, while load takes annotations as they
 * are.
 */
#include "reference/ReferencePhotoState.h"

#include "thrownMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace velloran {
namespace {

std::string invalidArgumentMessage(const std::function<void()>& f) {
    return testkit::thrownMessage<std::invalid_argument>(f);
}

// Only x varies, which is enough to tell the points apart after a deletion.
MarkerPoint meshPoint(float x) { return {{0, 0.25f, 0.25f}, {x, 1, 2}, 0}; }

TEST(ReferencePhotoState, AFreshStateHasNoHistory) {
    ReferencePhotoState state;
    EXPECT_FALSE(state.undo());
    EXPECT_FALSE(state.redo());
    EXPECT_EQ(state.revision(), 0);
    EXPECT_EQ(state.undoLabel(), "");
}

TEST(ReferencePhotoState, StepsKeepTheirLabelsBetweenUndoAndRedo) {
    ReferencePhotoState state;
    // The return value is the index of the new landmark on its side.
    EXPECT_EQ(state.addLandmark(0, photoPoint(10, 20)), 0u);
    EXPECT_EQ(state.undoLabel(), "landmark");
    ASSERT_TRUE(state.undo());
    EXPECT_TRUE(state.annotations().landmarks.isEmpty());
    EXPECT_EQ(state.undoLabel(), "");
    ASSERT_TRUE(state.redo());
    EXPECT_EQ(state.undoLabel(), "landmark");
    EXPECT_EQ(state.annotations().landmarks.sides[0], std::vector{photoPoint(10, 20)});
    // The add, the undo and the redo count one each. Revision does not go back on undo, so an
    // earlier number never stands for a different state.
    EXPECT_EQ(state.revision(), 3);
}

// The steps share one state and depend on their order: the move needs the landmark before it, and
// each erase or clear needs something to remove, or it would record nothing and the revision check
// would fail.
TEST(ReferencePhotoState, EveryEditHasItsLabel) {
    ReferencePhotoState state;
    struct Step {
        std::function<void()> edit;
        std::string label;
    };
    const std::vector<Step> steps = {
        {[&] { state.addLandmark(1, meshPoint(1)); }, "landmark"},
        {[&] { state.moveLandmark(1, 0, meshPoint(2), true); }, "move landmark"},
        {[&] {
             state.addFlowArrow({{0, 0}, {5, 0}}, true);
         },
         "flow arrow"},
        {[&] {
             // The eraser point is exactly 1 away from the arrow along y = 0, and a distance equal
             // to the radius is a hit.
             state.eraseFlowArrows({{2, 1}}, 1.0f);
         },
         "erase flow arrows"},
        {[&] {
             state.addFlowArrow({{0, 0}, {5, 0}}, false);
         },
         "flow arrow"},
        {[&] { state.clearFlowArrows(); }, "clear flow arrows"},
        {[&] {
             // The include flag picks the label: true gives "mask: hair", false "mask: backdrop".
             state.addMaskStroke({{1, 1}}, 4.0f, true);
         },
         "mask: hair"},
        {[&] {
             state.addMaskStroke({{1, 1}}, 4.0f, false);
         },
         "mask: backdrop"},
        {[&] { state.clearMaskStrokes(); }, "clear mask strokes"},
        {[&] { state.deleteLandmark(1, 0); }, "delete landmark"},
        {[&] { state.addLandmark(0, photoPoint(1, 1)); }, "landmark"},
        {[&] { state.clearLandmarks(); }, "clear landmarks"},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const int64_t revision = state.revision();
        steps[i].edit();
        EXPECT_EQ(state.undoLabel(), steps[i].label) << i;
        EXPECT_EQ(state.revision(), revision + 1) << i;
    }
    // Undoing walks the labels back in order.
    for (std::size_t i = steps.size(); i-- > 1;) {
        // Undoing step i uncovers the label of step i - 1, so the loop ends at 1, the last step
        // with another before it.
        ASSERT_TRUE(state.undo()) << i;
        EXPECT_EQ(state.undoLabel(), steps[i - 1].label) << i;
    }
}

TEST(ReferencePhotoState, EditsThatChangeNothingRecordNothing) {
    ReferencePhotoState state;
    state.clearLandmarks();
    state.clearFlowArrows();
    state.clearMaskStrokes();
    EXPECT_EQ(state.eraseFlowArrows({{0, 0}}, 100.0f), 0u);
    EXPECT_EQ(state.revision(), 0);
    state.addFlowArrow({{0, 0}, {10, 0}}, true);
    // The points are 20 above the arrow and 40 past its end, both far outside the radius of 3. An
    // eraser without points hits nothing, however large its radius.
    EXPECT_EQ(state.eraseFlowArrows({{5, 20}, {50, 0}}, 3.0f), 0u);
    EXPECT_EQ(state.eraseFlowArrows({}, 100.0f), 0u);
    EXPECT_EQ(state.revision(), 1);
    EXPECT_EQ(state.undoLabel(), "flow arrow");
}

// Moves passed false at the end join the step on top of the history. Revision still rises for
// each, 1 + 50 = 51, so a viewer can follow the drag, but a single undo removes the landmark
// itself.
TEST(ReferencePhotoState, AnAddAndItsDragAreOneStep) {
    ReferencePhotoState state;
    state.addLandmark(0, photoPoint(0, 0));
    for (int i = 1; i <= 50; ++i)
        state.moveLandmark(0, 0, photoPoint(static_cast<float>(i), 0), false);
    EXPECT_EQ(state.revision(), 51);
    EXPECT_EQ(state.annotations().landmarks.sides[0][0].position.x, 50.0f);
    ASSERT_TRUE(state.undo());
    EXPECT_TRUE(state.annotations().landmarks.isEmpty());
    EXPECT_FALSE(state.undo());
}

TEST(ReferencePhotoState, DraggingALandmarkPushesOnTheFirstMoveAndEmptiesRedo) {
    ReferencePhotoState state;
    state.addLandmark(0, photoPoint(0, 0));
    state.addLandmark(0, photoPoint(1, 0));
    ASSERT_TRUE(state.undo());
    // True starts a new step. The undone second landmark was waiting in redo, and any new change
    // makes that redo invalid.
    state.moveLandmark(0, 0, photoPoint(5, 5), true);
    EXPECT_FALSE(state.redo());
    state.addLandmark(1, meshPoint(3));
    ASSERT_TRUE(state.undo());
    // This move joins the earlier "move landmark" step, which is on top again after the undo, yet
    // it must still empty redo. One undo then goes back past both moves, from (6, 6) to (0, 0).
    state.moveLandmark(0, 0, photoPoint(6, 6), false);
    EXPECT_FALSE(state.redo());
    EXPECT_EQ(state.undoLabel(), "move landmark");
    ASSERT_TRUE(state.undo());
    EXPECT_EQ(state.annotations().landmarks.sides[0][0].position, (Vec3f{0, 0, 0}));
    EXPECT_EQ(state.undoLabel(), "landmark");
}

TEST(ReferencePhotoState, DeletingTakesThePartnerAtTheSameIndex) {
    ReferencePhotoState state;
    for (int i = 0; i < 3; ++i)
        state.addLandmark(0, photoPoint(static_cast<float>(i), 0));
    for (int i = 0; i < 2; ++i)
        state.addLandmark(1, meshPoint(static_cast<float>(i)));
    // Image point 2 has no mesh partner, so the mesh side keeps its two points.
    EXPECT_EQ(state.deleteLandmark(0, 2), std::vector<std::size_t>{2});
    EXPECT_EQ(state.annotations().landmarks.sides[0].size(), 2u);
    EXPECT_EQ(state.annotations().landmarks.sides[1].size(), 2u);
    // Deleting from the mesh side takes the image point at index 0 as well, and the former index 1
    // moves up on both sides.
    EXPECT_EQ(state.deleteLandmark(1, 0), std::vector<std::size_t>{0});
    EXPECT_EQ(state.annotations().landmarks.sides[0][0].position.x, 1.0f);
    EXPECT_EQ(state.annotations().landmarks.sides[1][0].position.x, 1.0f);
}

TEST(ReferencePhotoState, BadInputThrowsBeforeChangingAnything) {
    ReferencePhotoState state;
    state.addLandmark(0, photoPoint(1, 1));
    const int64_t revision = state.revision();
    EXPECT_EQ(invalidArgumentMessage([&] {
                  state.addFlowArrow({{1, 1}}, true);
              }),
              "a flow arrow needs 2 points or more");
    EXPECT_EQ(invalidArgumentMessage([&] { state.addFlowArrow({}, false); }),
              "a flow arrow needs 2 points or more");
    EXPECT_EQ(invalidArgumentMessage([&] { state.addMaskStroke({}, 5.0f, true); }),
              "a mask stroke needs a point");
    // Index 1 is one past the only image landmark, and the mesh side is empty. Bad indices throw
    // std::out_of_range, malformed strokes std::invalid_argument.
    EXPECT_THROW(state.moveLandmark(0, 1, photoPoint(0, 0), false), std::out_of_range);
    EXPECT_THROW(state.deleteLandmark(1, 0), std::out_of_range);
    // None of the failed calls may leave a trace, neither a revision nor an undo step.
    EXPECT_EQ(state.revision(), revision);
    EXPECT_EQ(state.undoLabel(), "landmark");
}

TEST(ReferencePhotoState, MaskStrokesHaveARadiusOfAtLeastHalfAPixel) {
    struct Case {
        float radius;
        float stored;
    };
    // NaN and negative radii are raised to the minimum like small ones, and 0.5 itself is kept.
    const std::vector<Case> cases = {
        {0.2f, 0.5f},   {std::numeric_limits<float>::quiet_NaN(), 0.5f},
        {-3.0f, 0.5f},  {0.5f, 0.5f},
        {12.5f, 12.5f},
    };
    ReferencePhotoState state;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(state.addMaskStroke({{1, 2}, {3, 4}}, cases[i].radius, i % 2 == 0), i);
        const MaskStroke& stroke = state.annotations().maskStrokes.back();
        EXPECT_EQ(stroke.radius, cases[i].stored) << cases[i].radius;
        EXPECT_EQ(stroke.include, i % 2 == 0);
        EXPECT_EQ(stroke.points, (std::vector<PhotoPoint>{{1, 2}, {3, 4}}));
    }
}

TEST(ReferencePhotoState, ErasingRemovesTheArrowsWithinTheRadius) {
    // A segment along y = 0 from x 0 to 10, a single point, a polyline, and an arrow without
    // points, which is never hit.
    const std::vector<FlowArrow> arrows = {{{{0, 0}, {10, 0}}, true},
                                           {{{100, 0}}, false},
                                           {{{200, 0}, {210, 0}, {210, 20}}, true},
                                           {{}, true}};
    struct Case {
        std::string what;
        std::vector<PhotoPoint> eraser;
        float radius;
        std::vector<std::size_t> kept; // indices into `arrows`
    };
    // Distances are measured to the segment, ends included: from (13, 4) the nearest point is (10,
    // 0), and sides 3 and 4 give exactly 5. In the last case the eraser lies on the polyline's
    // second segment while the first is 10 away.
    const std::vector<Case> cases = {
        {"exactly the radius from a segment", {{5, 3}}, 3.0f, {1, 2, 3}},
        {"just beyond the radius", {{5, 3.01f}}, 3.0f, {0, 1, 2, 3}},
        {"past the segment's end", {{13, 4}}, 5.0f, {1, 2, 3}},
        {"a single-point arrow", {{103, 4}}, 5.0f, {0, 2, 3}},
        {"two of three", {{5, 0}, {210, 10}}, 1.0f, {1, 3}},
        {"the second segment only", {{210, 10}}, 0.5f, {0, 1, 3}},
    };
    for (const Case& c : cases) {
        ReferencePhotoState state;
        // Loading is the way to get arrows with one point or none into the state, since
        // addFlowArrow refuses them.
        state.load({{}, arrows, {}});
        const std::size_t erased = arrows.size() - c.kept.size();
        EXPECT_EQ(state.eraseFlowArrows(c.eraser, c.radius), erased) << c.what;
        std::vector<FlowArrow> expected;
        for (std::size_t i : c.kept)
            expected.push_back(arrows[i]);
        EXPECT_TRUE(state.annotations().flowArrows == expected) << c.what;
        EXPECT_EQ(state.undoLabel(), erased > 0 ? "erase flow arrows" : "") << c.what;
        // The load accounts for revision 1, and only an erase that removed something adds another.
        EXPECT_EQ(state.revision(), erased > 0 ? 2 : 1) << c.what;
    }
}

TEST(ReferencePhotoState, LoadStartsAFreshHistory) {
    ReferencePhotoState state;
    state.addLandmark(0, photoPoint(1, 1));
    state.addLandmark(0, photoPoint(2, 2));
    // Leaves one step to undo and one to redo, so the test shows that load drops both.
    ASSERT_TRUE(state.undo());
    PhotoAnnotations saved;
    saved.maskStrokes.push_back({{{3, 3}}, 0.1f, false}); // loaded as it is, not raised
    const int64_t revision = state.revision();
    state.load(saved);
    // Revision carries on across a load instead of restarting at 0.
    EXPECT_EQ(state.revision(), revision + 1);
    EXPECT_EQ(state.annotations(), saved);
    EXPECT_FALSE(state.undo());
    EXPECT_FALSE(state.redo());
}

TEST(ReferencePhotoState, UndoKeepsTheNewest256Steps) {
    ReferencePhotoState state;
    // One step more than is kept. The oldest falls out, so its arrow, the one starting at x = 0,
    // can no longer be undone and remains.
    for (int i = 0; i < 257; ++i)
        state.addFlowArrow({{static_cast<float>(i), 0}, {0, 1}}, true);
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(state.undo()) << i;
    EXPECT_FALSE(state.undo());
    ASSERT_EQ(state.annotations().flowArrows.size(), 1u);
    EXPECT_EQ(state.annotations().flowArrows[0].points[0].x, 0.0f);
}

} // namespace
} // namespace velloran
