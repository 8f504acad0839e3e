// The marker view: picking, surface picks, camera moves, marker edits and painting, on a host
// without a QRhi (no mesh image) and on one with a QRhi of its own.
#include "app/tools/MarkerView.h"
#include "../../ui/tests/qtPrinters.h"
#include "app/render/createOffscreenRhi.h"
#include "app/tools/MarkerViewHost.h"
#include "keepDriversLoaded.h"
#include "markerTestScalps.h"
#include "mesh/ScalpMesh.h"

#include <QtGui/private/qrhi_p.h>

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace velloran::app {
namespace {

// Keeps markers as the window would, without undo, and records what the views asked.
class RecordingMarkerHost : public MarkerViewHost {
public:
    const MarkerPairs& markers() const override { return pairs; }
    bool markersEnabled() const override { return enabled; }
    const std::optional<MarkerRef>& highlight() const override { return highlighted; }
    void setHighlight(const std::optional<MarkerRef>& next) override { highlighted = next; }
    std::size_t addMarker(int side, const MarkerPoint& point) override {
        ++adds;
        return pairs.add(side, point);
    }
    std::vector<std::size_t> removeMarker(int side, std::size_t index) override {
        ++removes;
        return pairs.removeWithTwins(side, index);
    }
    // Counts every move, and separately those that ask for a new undo step, so a test can tell a
    // drag with one step from a drag with many.
    void moveMarker(int side, std::size_t index, const MarkerPoint& point,
                    bool startsStep) override {
        pairs.set(side, index, point);
        ++moves;
        firstMoveSteps += startsStep ? 1 : 0;
    }
    // Only calls that report an edit are counted; a gesture that changed nothing must leave the
    // count alone.
    void markersChanged(bool edited) override { finishedEdits += edited ? 1 : 0; }
    // Null unless a test fills ownRhi. Without it no mesh image is drawn, which lets the pixel
    // checks compare markers against the plain background colour.
    QRhi* rhi() override { return ownRhi.get(); }

    MarkerPairs pairs;
    bool enabled = true;
    std::optional<MarkerRef> highlighted;
    std::unique_ptr<QRhi> ownRhi;
    int adds = 0, removes = 0, moves = 0, firstMoveSteps = 0, finishedEdits = 0;
};

// The -1 stands where a surface pick has its face index, which is 0 or more, so these markers are
// placed by position alone.
MarkerPoint at(const Vec3f& position) { return {{-1, 0.0f, 0.0f}, position, 0}; }

// A point of the unit cap's sphere at `polar` degrees from +y and `azimuth` degrees about it.
Vec3f onSphere(double polar, double azimuth) {
    // Polar 0 gives (0, 1, 0) whatever the azimuth; polar 90 with azimuth 0 gives (0, 0, 1), and
    // with azimuth 90 it gives (1, 0, 0).
    const double p = polar * std::numbers::pi / 180.0, a = azimuth * std::numbers::pi / 180.0;
    return {float(std::sin(p) * std::sin(a)), float(std::cos(p)), float(std::sin(p) * std::cos(a))};
}

// A move without a button, as the pointer hovering.
void hoverAt(MarkerView& view, QPoint position) {
    QMouseEvent move(QEvent::MouseMove, QPointF(position), view.mapToGlobal(QPointF(position)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so a test can check the highlight on the next line
    // without running an event loop.
    QCoreApplication::sendEvent(&view, &move);
}

QPoint projected(const MarkerView& view, const Vec3f& point) {
    QPointF position;
    EXPECT_TRUE(view.project(point, &position));
    return position.toPoint();
}

// A view of side 0 at a fixed 400 x 300, with a scalp set and no QRhi. The pixel positions in the
// tests depend on this size; centre() is its middle and lies on the mesh, while the corners show
// background.
struct MarkerViewFixture : ::testing::Test {
    MarkerViewFixture() : view(&host, 0, nullptr) {
        view.resize(400, 300);
        view.setMesh(toolstest::sphereCapScalp());
    }
    QPointF where(const Vec3f& point) {
        QPointF position;
        EXPECT_TRUE(view.project(point, &position));
        return position;
    }
    QPoint centre() const { return {200, 150}; }

    // Declared before the view, which holds a pointer to it: members are built in this order and
    // destroyed in reverse, so the host outlives the view.
    RecordingMarkerHost host;
    MarkerView view;
};

TEST_F(MarkerViewFixture, PicksWithinTenPixelsAndTheLaterOfEqualMarkers) {
    const Vec3f top = onSphere(20, 30);
    host.pairs.add(0, at(top));
    const QPointF p = where(top);
    // The radius is inclusive: exactly 10 pixels away is a hit, 10.01 is a miss.
    EXPECT_EQ(view.pickMarker(p + QPointF(10.0, 0.0), 10.0f), 0);
    EXPECT_EQ(view.pickMarker(p + QPointF(0.0, -10.0), 10.0f), 0);
    EXPECT_EQ(view.pickMarker(p + QPointF(10.01, 0.0), 10.0f), -1);
    host.pairs.add(0, at(top));
    // The offset (3, 4) is 5 pixels from both markers, so only the order of adding decides.
    EXPECT_EQ(view.pickMarker(p + QPointF(3.0, 4.0), 10.0f), 1);
    // This marker is the newest but lies farther from p, so the next check shows that distance
    // counts before order.
    host.pairs.add(0, at(onSphere(40, 30)));
    EXPECT_EQ(view.pickMarker(p, 10.0f), 1);
}

TEST_F(MarkerViewFixture, AMarkerAtOrBehindTheEyeIsNeitherPickedNorDrawn) {
    const Vec3f eye = view.camera().eye();
    // The target mirrored through the eye: an eye at (0, 0, 3) looking at the origin gives (0, 0,
    // 6). A projection that ignored the sign of the depth would put this point in the middle of
    // the view.
    const Vec3f behind = eye + (eye - view.camera().target);
    QPointF position;
    EXPECT_FALSE(view.project(behind, &position));
    for (const Vec3f& p : {eye, behind}) {
        host.pairs = {};
        host.pairs.add(0, at(p));
        // From x = 200 the corners are 250 pixels away, so a radius of 400 covers the whole view.
        // A miss therefore means the marker was rejected, not that it was out of reach.
        for (int x = 0; x < 400; x += 20)
            EXPECT_EQ(view.pickMarker(QPointF(x, 150), 400.0f), -1);
        const QImage painted = view.grab().toImage();
        EXPECT_EQ(painted.pixelColor(200, 150), QColor(46, 48, 53));
    }
}

TEST_F(MarkerViewFixture, ALeftPressOnTheBackgroundNeitherAddsNorOrbits) {
    const OrbitCamera before = view.camera();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Held takes the press without acting on it, so the moves that follow can neither orbit nor
    // place a marker until the button is released.
    EXPECT_EQ(view.dragMode(), MarkerView::Held);
    QTest::mouseMove(&view, QPoint(60, 40));
    EXPECT_EQ(view.camera().yaw, before.yaw);
    EXPECT_EQ(view.camera().pitch, before.pitch);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(60, 40));
    EXPECT_EQ(host.adds, 0);
    EXPECT_EQ(host.finishedEdits, 0);
    EXPECT_EQ(view.dragMode(), MarkerView::None);
    // Ctrl+click on empty space does nothing either.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ControlModifier, centre());
    EXPECT_EQ(host.removes, 0);
    EXPECT_EQ(host.adds, 0);
}

TEST_F(MarkerViewFixture, AltOrDisabledMarkersOrbitWithALeftDrag) {
    // The first pass holds Alt with markers enabled, the second uses no modifier with markers
    // disabled. Each pass reads the angles afresh because the one before has turned the camera.
    for (bool alt : {true, false}) {
        host.enabled = alt;
        const float yaw = view.camera().yaw, pitch = view.camera().pitch;
        const Qt::KeyboardModifiers modifiers = alt ? Qt::AltModifier : Qt::NoModifier;
        QTest::mousePress(&view, Qt::LeftButton, modifiers, centre());
        EXPECT_EQ(view.dragMode(), MarkerView::Orbit);
        QTest::mouseMove(&view, centre() + QPoint(10, 5));
        // Both axes turn by 0.4 per pixel: 10 pixels to the right take 4 off the yaw, and 5 pixels
        // down add 2 to the pitch.
        EXPECT_FLOAT_EQ(view.camera().yaw, yaw - 4.0f) << alt;
        EXPECT_FLOAT_EQ(view.camera().pitch, pitch + 2.0f) << alt;
        QTest::mouseRelease(&view, Qt::LeftButton, modifiers, centre() + QPoint(10, 5));
        EXPECT_EQ(host.adds, 0);
    }
}

TEST_F(MarkerViewFixture, TheWheelDolliesByWholeNotches) {
    const float distance = view.camera().distance;
    auto wheel = [this](int delta) {
        QWheelEvent event{QPointF(centre()), QPointF(centre()), QPoint(),          QPoint(0, delta),
                          Qt::NoButton,      Qt::NoModifier,    Qt::NoScrollPhase, false};
        QCoreApplication::sendEvent(&view, &event);
    };
    // A wheel notch is 120 units in Qt, so 60 is half a notch and must not move the camera, while
    // 240 makes two steps of 0.9. One step in and one step out do not cancel, as 0.9 * 1.1 is
    // 0.99.
    wheel(60);
    EXPECT_EQ(view.camera().distance, distance);
    wheel(240);
    EXPECT_FLOAT_EQ(view.camera().distance, distance * 0.9f * 0.9f);
    wheel(-120);
    EXPECT_FLOAT_EQ(view.camera().distance, distance * 0.9f * 0.9f * 1.1f);
}

TEST_F(MarkerViewFixture, AClickOnTheMeshAddsAMarkerThatADragMovesAlongIt) {
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, centre());
    ASSERT_EQ(host.adds, 1);
    ASSERT_EQ(host.pairs.sides[0].size(), 1u);
    const MarkerPoint added = host.pairs.sides[0][0];
    EXPECT_GE(added.location.face, 0);
    // The cap lies on the unit sphere, but its flat faces run slightly inside it, hence the
    // tolerance.
    EXPECT_NEAR(length(added.position), 1.0f, 1e-3f);
    EXPECT_EQ(view.dragMode(), MarkerView::DragMarker);

    QTest::mouseMove(&view, centre() + QPoint(12, 0));
    const MarkerPoint moved = host.pairs.sides[0][0];
    EXPECT_NE(moved.position, added.position);
    // Off the mesh: the marker stays at its last surface point.
    QTest::mouseMove(&view, QPoint(2, 2));
    EXPECT_EQ(host.pairs.sides[0][0].position, moved.position);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    // Two mouse moves were sent, but the one off the mesh never reached the host.
    EXPECT_EQ(host.moves, 1);
    // The add made the undo step: no move starts another.
    EXPECT_EQ(host.firstMoveSteps, 0);
    EXPECT_EQ(host.finishedEdits, 1);

    // Pressing the marker itself drags it, and its first move starts a step.
    const QPointF marker = where(moved.position);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, marker.toPoint());
    QTest::mouseMove(&view, marker.toPoint() + QPoint(0, 8));
    QTest::mouseMove(&view, marker.toPoint() + QPoint(0, 16));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, marker.toPoint());
    EXPECT_EQ(host.adds, 1);
    EXPECT_EQ(host.firstMoveSteps, 1);
    EXPECT_EQ(host.finishedEdits, 2);

    // The position is read again because the drag has moved the marker since it was last
    // projected.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ControlModifier,
                      where(host.pairs.sides[0][0].position).toPoint());
    EXPECT_EQ(host.removes, 1);
    EXPECT_TRUE(host.pairs.sides[0].empty());
}

TEST_F(MarkerViewFixture, ADraggedMarkerTakenAwayMidDragHoldsTheDrag) {
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, centre());
    ASSERT_EQ(view.dragMode(), MarkerView::DragMarker);
    // The view still remembers the index it was dragging, so its next move has to notice that the
    // marker is gone before using it. It then goes to Held, not None, so the rest of the gesture
    // does nothing.
    host.pairs = {}; // an undo by shortcut
    EXPECT_NO_THROW(QTest::mouseMove(&view, centre() + QPoint(6, 0)));
    EXPECT_EQ(view.dragMode(), MarkerView::Held);
    EXPECT_EQ(host.moves, 0);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, centre());
    EXPECT_EQ(view.dragMode(), MarkerView::None);
}

TEST_F(MarkerViewFixture, HoverHighlightsThePickedMarkerAndLeavingClearsIt) {
    host.pairs.add(0, at(onSphere(20, 30)));
    const QPoint marker = where(onSphere(20, 30)).toPoint();
    hoverAt(view, marker + QPoint(3, 0));
    ASSERT_TRUE(host.highlighted.has_value());
    EXPECT_EQ(*host.highlighted, (MarkerRef{0, 0}));
    hoverAt(view, QPoint(2, 2));
    EXPECT_FALSE(host.highlighted.has_value());
    // A highlight of the other view stays while this one is left.
    host.highlighted = MarkerRef{1, 0};
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_EQ(host.highlighted, (MarkerRef{1, 0}));
}

// Integer blend of top over an opaque base, used to predict faded colours. With alpha 110, a
// channel of 255 over 46 gives (255 * 110 + 46 * 145) / 255 = 136, rounded down.
QColor over(QColor top, int alpha, QColor base) {
    auto mix = [alpha](int a, int b) { return (a * alpha + b * (255 - alpha)) / 255; };
    return QColor(mix(top.red(), base.red()), mix(top.green(), base.green()),
                  mix(top.blue(), base.blue()));
}

void expectNear(QColor actual, QColor expected, int tolerance, const char* what) {
    EXPECT_NEAR(actual.red(), expected.red(), tolerance) << what;
    EXPECT_NEAR(actual.green(), expected.green(), tolerance) << what;
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << what;
}

TEST_F(MarkerViewFixture, AnUnpairedMarkerIsARingUntilItsPartnerExists) {
    const QColor background(46, 48, 53), yellow = markerSideColor(0);
    const Vec3f points[] = {onSphere(10, 30), onSphere(25, 60), onSphere(25, 0)};
    for (const Vec3f& p : points)
        host.pairs.add(0, at(p));
    // Markers pair up by index, so the third one of side 0 stays without a partner until the add
    // further down.
    host.pairs.add(1, at(points[0]));
    host.pairs.add(1, at(points[1]));
    const QPoint third = where(points[2]).toPoint();
    QImage painted = view.grab().toImage();
    expectNear(painted.pixelColor(third), background, 2, "ring centre");
    // Five pixels from the centre lies on the ring's thin line, where smoothed edges mix in
    // background, so the tolerance is much wider than for the filled discs.
    expectNear(painted.pixelColor(third + QPoint(5, 0)), yellow, 60, "ring");
    expectNear(painted.pixelColor(where(points[0]).toPoint()), yellow, 2, "paired disc");

    host.pairs.add(1, at(points[2]));
    painted = view.grab().toImage();
    expectNear(painted.pixelColor(third), yellow, 2, "filled disc");
}

TEST_F(MarkerViewFixture, AMarkerBehindTheMeshIsFadedButPicked) {
    // On the far side of the cap from the eye.
    const Vec3f eye = view.camera().eye();
    // atan2(x, z) gives the eye's azimuth in the convention of onSphere, where x goes with the
    // sine and z with the cosine. Adding 180 degrees lands on the opposite side of the cap.
    const double azimuth = std::atan2(eye.x, eye.z) * 180.0 / std::numbers::pi + 180.0;
    const Vec3f back = onSphere(45, azimuth);
    ASSERT_TRUE(view.isOccluded(back));
    EXPECT_FALSE(view.isOccluded(onSphere(45, azimuth - 180.0)));
    host.pairs.add(0, at(back));
    // The partner makes the marker a filled disc; an unpaired one would be a ring, with background
    // at the pixel checked below.
    host.pairs.add(1, at(back));
    const QPoint centreOfMarker = where(back).toPoint();
    EXPECT_EQ(view.pickMarker(QPointF(centreOfMarker), 10.0f), 0);
    const QImage painted = view.grab().toImage();
    expectNear(painted.pixelColor(centreOfMarker), over(markerSideColor(0), 110, {46, 48, 53}), 3,
               "faded fill");
}

TEST(MarkerView, WithoutAMeshSideOneAsksForTheNewScalp) {
    RecordingMarkerHost host;
    MarkerView view(&host, 1, nullptr);
    EXPECT_EQ(view.objectName(), "transferNewView");
    EXPECT_EQ(MarkerView(&host, 0, nullptr).objectName(), "transferOldView");
    EXPECT_EQ(host.emptyText(1), "Browse for the new scalp");
    EXPECT_EQ(host.emptyText(0), "The groom has no scalp");
    view.resize(300, 200);
    const QImage painted = view.grab().toImage();
    EXPECT_EQ(painted.pixelColor(2, 2), QColor(46, 48, 53));
    // The text: its brightest pixels are the pen's grey, and it sits around the middle.
    QColor brightest(46, 48, 53);
    // A default QRect is null, and uniting it with a pixel yields just that pixel, so the box
    // grows around the text alone and not from the origin.
    QRect text;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x) {
            const QColor c = painted.pixelColor(x, y);
            if (c.red() > brightest.red())
                brightest = c;
            if (c != QColor(46, 48, 53))
                text |= QRect(x, y, 1, 1);
        }
    EXPECT_EQ(brightest, QColor(200, 200, 200));
    EXPECT_NEAR(text.center().x(), 150, 4);
    EXPECT_NEAR(text.center().y(), 100, 4);
}

// With a QRhi of the host's: the mesh image and when it is rendered again.
TEST(MarkerViewRendering, RendersOnlyWhenTheCameraTheMeshOrTheSizeChange) {
    RecordingMarkerHost host;
    host.ownRhi = createOffscreenRhi();
    ASSERT_NE(host.ownRhi, nullptr);
    {
        // The inner scope destroys the view before ownRhi is reset, so nothing made from the QRhi
        // outlives it.
        MarkerView view(&host, 0, nullptr);
        view.resize(320, 240);
        view.setMesh(toolstest::sphereCapScalp());
        host.pairs.add(0, at(onSphere(20, 30)));
        view.grab();
        ASSERT_EQ(view.renderCount(), 1u);
        // The image is sized in device pixels, so the expected size is scaled by the ratio of the
        // screen.
        EXPECT_EQ(view.image().size(), QSize(320, 240) * view.devicePixelRatioF());
        // The mesh is drawn: the centre differs from the background.
        EXPECT_NE(view.image().pixelColor(160, 120).rgb(), QColor(46, 48, 53).rgb());
        EXPECT_EQ(view.image().pixelColor(1, 1).rgb(), QColor(46, 48, 53).rgb());

        hoverAt(view, projected(view, onSphere(20, 30)));
        EXPECT_TRUE(host.highlighted.has_value());
        // The new highlight changes the markers but not the mesh image, so this paint must reuse
        // the image already rendered.
        view.grab();
        EXPECT_EQ(view.renderCount(), 1u);

        QTest::mousePress(&view, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mouseMove(&view, QPoint(30, 10));
        QTest::mouseRelease(&view, Qt::RightButton, Qt::NoModifier, QPoint(30, 10));
        // Camera changes are rendered at the next paint, so the whole drag costs a single render.
        view.grab();
        EXPECT_EQ(view.renderCount(), 2u);
        view.resize(300, 240);
        view.grab();
        EXPECT_EQ(view.renderCount(), 3u);
        EXPECT_EQ(view.image().size(), QSize(300, 240) * view.devicePixelRatioF());
    }
    host.ownRhi.reset();
    toolstest::keepDriversLoaded();
}

} // namespace
} // namespace velloran::app
