/*
 * Drives the photo widget with made-up mouse, wheel and key events and checks what they do to the
 * annotations, the undo step, the highlight and the zoom. Each test first calls openPhoto, which
 * stores a photo, opens the window on it and sets a fixed scale with no pan, so that widget
 * positions follow from photo positions by one multiplication. Events are delivered to the view
 * directly, and the results are read from the photo's state and the window. The tests reach into
 * the view's own fields, so a change to scale, pan or manualView affects them all.
 */
#include "referenceWindowTestBase.h"

#include "app/tools/PhotoView.h"

#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

namespace velloran::app::toolstest {
namespace {

// The view at a known zoom over one 480 x 360 photo with the given annotations.
class PhotoViewTest : public ReferenceWindowTest {
protected:
    // A test can claim another width for the same picture, and the height follows in proportion:
    // 3000 gives 3000 * 360 / 480 = 2250. Multiplying before dividing keeps the integer division
    // from cutting the ratio to 0.
    void openPhoto(const PhotoAnnotations& annotations, int width = capPhotoWidth) {
        open(storedPhotoText({storedPhoto("photo", photos.paths[0], width,
                                          width * capPhotoHeight / capPhotoWidth, annotations)}));
        view = window->photoView;
        // Has to come after the window is open, since it writes to the view that was just fetched.
        zoom(2.0);
    }
    void zoom(double scale) {
        // Sets the fields without any event. manualView is part of it, because a view that is
        // still fitting would replace the scale at the next resize.
        view->scale = scale;
        view->pan = QPointF(0.0, 0.0);
        view->manualView = true;
    }
    // The widget position of a photo point.
    static QPoint at(double x, double y, double scale = 2.0) {
        // Valid only while the pan is zero, as zoom leaves it. Rounding to whole widget pixels is
        // exact for the photo positions used here, so tests can compare landmark positions with
        // ==.
        return QPoint(int(std::lround(x * scale)), int(std::lround(y * scale)));
    }
    const PhotoAnnotations& notes() { return photo().state.annotations(); }
    void hover(QPoint position) {
        // No button is held, which makes this a hover and not a drag. sendEvent returns after the
        // view has handled it, so the highlight can be checked at once.
        QMouseEvent move(QEvent::MouseMove, position, view->mapToGlobal(position), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
    }
    // A path with a single point is a click, as press and release fall on the same place. The path
    // must not be empty. The modifiers go with the press and the release only, since mouseMove
    // takes none.
    void dragPath(Qt::KeyboardModifiers modifiers, std::vector<QPoint> path) {
        QTest::mousePress(view, Qt::LeftButton, modifiers, path.front());
        for (std::size_t i = 1; i < path.size(); ++i)
            QTest::mouseMove(view, path[i]);
        QTest::mouseRelease(view, Qt::LeftButton, modifiers, path.back());
    }

    // Built together with the fixture, before SetUp runs, so scalp must already point to something
    // by then.
    CapPhotos photos{*scalp};
    // Null until openPhoto has run.
    PhotoView* view = nullptr;
};

// Both landmarks are on side 0 at the same height, with index 0 at x0 and index 1 at x1.
PhotoAnnotations twoLandmarksAt(float x0, float x1) {
    PhotoAnnotations notes;
    notes.landmarks.add(0, photoPoint(x0, 50.0f));
    notes.landmarks.add(0, photoPoint(x1, 50.0f));
    return notes;
}

TEST_F(PhotoViewTest, APressTenWidgetPixelsAwayPicksTheLaterOfEqualLandmarks) {
    openPhoto(twoLandmarksAt(40.0f, 50.0f));
    // 10 widget px = 5 photo px at scale 2; (45, 50) is 5 from both.
    EXPECT_EQ(window->landmarkNear(45.0, 50.0, 10.0 / view->scale), 1);
    // Exactly 5 photo pixels below the first landmark still counts, and 5.01 does not, so the
    // limit itself is included.
    EXPECT_EQ(window->landmarkNear(40.0, 55.0, 10.0 / view->scale), 0);
    EXPECT_EQ(window->landmarkNear(40.0, 55.01, 10.0 / view->scale), -1);
    dragPath(Qt::NoModifier, {at(45, 50), at(60, 70)});
    // The landmark goes to the pointer and does not keep the distance of the press: moved by the
    // drag's 15 pixels it would have ended at x = 65.
    EXPECT_EQ(notes().landmarks.sides[0][1].position, (Vec3f{60.0f, 70.0f, 0.0f}));
    EXPECT_EQ(notes().landmarks.sides[0][0].position, (Vec3f{40.0f, 50.0f, 0.0f}));
    EXPECT_EQ(photo().state.undoLabel(), "move landmark");
}

TEST_F(PhotoViewTest, ACtrlClickOnEmptyPhotoDeletesNothingAndItsDragDoesNothing) {
    openPhoto(twoLandmarksAt(40.0f, 80.0f));
    // The stored text is compared as well, since an edit that changed nothing visible could still
    // have been written to the document.
    const std::string stored = host.document()->references();
    const QPointF pan = view->pan;
    dragPath(Qt::ControlModifier, {at(150, 150), at(170, 170), at(190, 190)});
    EXPECT_EQ(notes().landmarks.sides[0].size(), 2u);
    EXPECT_EQ(view->pan, pan);
    EXPECT_EQ(host.document()->references(), stored);
    // On a landmark it deletes that one.
    dragPath(Qt::ControlModifier, {at(80, 50)});
    ASSERT_EQ(notes().landmarks.sides[0].size(), 1u);
    EXPECT_EQ(photo().state.undoLabel(), "delete landmark");
}

TEST_F(PhotoViewTest, AClickAddsALandmarkWhoseDragJoinsItsStep) {
    openPhoto({});
    dragPath(Qt::NoModifier, {at(100, 100), at(110, 105), at(120, 110)});
    ASSERT_EQ(notes().landmarks.sides[0].size(), 1u);
    // The landmark ends where the drag ends, not where it was pressed, yet the label stays that of
    // adding.
    EXPECT_EQ(notes().landmarks.sides[0][0].position, (Vec3f{120.0f, 110.0f, 0.0f}));
    EXPECT_EQ(photo().state.undoLabel(), "landmark");
    // One undo removes the landmark altogether and nothing is left to undo, so the add and the
    // moves were a single step.
    window->undo();
    EXPECT_TRUE(notes().landmarks.sides[0].empty());
    EXPECT_FALSE(photo().state.canUndo());
}

TEST_F(PhotoViewTest, MaskStrokesTakeTheirKindFromModeAndCtrlAndKeepTheirScreenSize) {
    openPhoto({});
    // Ctrl turns each mode into the other one, and the undo label names the kind that was painted,
    // not the mode.
    const struct {
        int mode;
        Qt::KeyboardModifiers modifiers;
        bool hair;
        const char* label;
    } cases[] = {{Hair, Qt::NoModifier, true, "mask: hair"},
                 {Hair, Qt::ControlModifier, false, "mask: backdrop"},
                 {Backdrop, Qt::NoModifier, false, "mask: backdrop"},
                 {Backdrop, Qt::ControlModifier, true, "mask: hair"}};
    std::size_t count = 0;
    for (const auto& c : cases) {
        window->setMode(c.mode);
        dragPath(c.modifiers, {at(50, 50), at(60, 50), at(70, 50)});
        // The strokes pile up on the same photo, so each drag must add exactly one.
        ASSERT_EQ(notes().maskStrokes.size(), ++count);
        EXPECT_EQ(notes().maskStrokes.back().include, c.hair);
        EXPECT_FLOAT_EQ(notes().maskStrokes.back().radius, 7.0f); // Brush 14 at scale 2
        EXPECT_EQ(photo().state.undoLabel(), c.label);
    }
    // A click without movement paints one point.
    dragPath(Qt::NoModifier, {at(20, 20)});
    EXPECT_EQ(notes().maskStrokes.back().points.size(), 1u);
}

TEST_F(PhotoViewTest, ShortFlowStrokesAddNothingAndTheEraserReachesItsRadius) {
    openPhoto({}, 3000);
    zoom(0.5);
    window->setMode(Flow);
    // Positions here are even photo pixels, which stay whole at half scale, so rounding does not
    // shift the lengths and distances measured below.
    const auto at05 = [](double x, double y) { return at(x, y, 0.5); };
    // 28 photo px: under 3000 / 100.
    dragPath(Qt::NoModifier, {at05(100, 100), at05(114, 100), at05(128, 100)});
    EXPECT_TRUE(notes().flowArrows.empty());
    // 200 photo pixels, well over the limit of 30.
    dragPath(Qt::NoModifier, {at05(100, 100), at05(200, 100), at05(300, 100)});
    ASSERT_EQ(notes().flowArrows.size(), 1u);
    EXPECT_EQ(photo().state.undoLabel(), "flow arrow");
    // Eraser radius max(10 / 0.5, 15) = 20 photo px: 22 px away misses, 18 px hits.
    dragPath(Qt::ControlModifier, {at05(200, 122), at05(210, 122)});
    EXPECT_EQ(notes().flowArrows.size(), 1u);
    dragPath(Qt::ControlModifier, {at05(200, 118), at05(210, 118)});
    EXPECT_TRUE(notes().flowArrows.empty());
    EXPECT_EQ(photo().state.undoLabel(), "erase flow arrows");
}

TEST_F(PhotoViewTest, TheWheelZoomsAboutThePointerWithinItsLimits) {
    openPhoto({});
    const QPointF pointer(120.0, 80.0);
    // Qt counts 120 for one notch of an ordinary wheel, so 60 is half a notch and scales by 1.15
    // to the power 0.5.
    const auto wheel = [&](int delta) {
        QWheelEvent event(pointer, view->mapToGlobal(pointer), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &event);
    };
    // With no pan at scale 2 this is photo point (60, 40). It must still lie under the pointer
    // after the zoom.
    const auto [x, y] = view->toImage(pointer);
    wheel(60);
    EXPECT_DOUBLE_EQ(view->scale, 2.0 * std::pow(1.15, 0.5));
    const auto [x2, y2] = view->toImage(pointer);
    EXPECT_NEAR(x2, x, 1e-9);
    EXPECT_NEAR(y2, y, 1e-9);
    // Each event is ten notches, about a factor of 4, so these loops run far past both limits and
    // the scale has to stay put there.
    for (int i = 0; i < 40; ++i)
        wheel(1200);
    EXPECT_DOUBLE_EQ(view->scale, 64.0);
    for (int i = 0; i < 80; ++i)
        wheel(-1200);
    EXPECT_DOUBLE_EQ(view->scale, 0.02);
}

TEST_F(PhotoViewTest, AfterAZoomResizesKeepItUntilFOrFitRestoresFitting) {
    openPhoto({});
    // Works from the view's size at the time of the call, so the same check serves before and
    // after a resize.
    const auto fitScale = [&] {
        return 0.96 * std::min(view->width() / double(capPhotoWidth),
                               view->height() / double(capPhotoHeight));
    };
    QWheelEvent zoomIn(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(),
                       QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &zoomIn);
    const double zoomed = view->scale;
    view->resize(view->width() + 80, view->height() + 60);
    EXPECT_DOUBLE_EQ(view->scale, zoomed);
    view->setFocus();
    // F with Shift is not the shortcut, so the zoom has to survive it.
    QTest::keyClick(view, Qt::Key_F, Qt::ShiftModifier);
    EXPECT_TRUE(view->manualView);
    EXPECT_DOUBLE_EQ(view->scale, zoomed);
    QTest::keyClick(view, Qt::Key_F);
    EXPECT_FALSE(view->manualView);
    EXPECT_DOUBLE_EQ(view->scale, fitScale());
    // Fitted again, a resize refits.
    view->resize(view->width() - 100, view->height() - 90);
    EXPECT_DOUBLE_EQ(view->scale, fitScale());
    // Shows that the view really left the zoomed scale, in case the two happened to be equal.
    EXPECT_NE(view->scale, zoomed);
}

TEST_F(PhotoViewTest, HoveringALandmarkHighlightsItAndLeavingClearsIt) {
    openPhoto(twoLandmarksAt(40.0f, 80.0f));
    hover(at(80, 52));
    ASSERT_TRUE(window->highlight());
    // Side 0, index 1: the landmark at x = 80.
    EXPECT_EQ(*window->highlight(), (MarkerRef{0, 1}));
    hover(at(150, 150));
    EXPECT_FALSE(window->highlight());
    // A highlight the mesh view set is left alone.
    window->setHighlight(MarkerRef{1, 0});
    hover(at(160, 150));
    EXPECT_EQ(*window->highlight(), (MarkerRef{1, 0}));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view, &leave);
    EXPECT_EQ(*window->highlight(), (MarkerRef{1, 0}));
    // Now the highlight is this view's own, so the same leave event clears it.
    hover(at(40, 50));
    QCoreApplication::sendEvent(view, &leave);
    EXPECT_FALSE(window->highlight());
    EXPECT_FALSE(view->hovering);
}

} // namespace
} // namespace velloran::app::toolstest
