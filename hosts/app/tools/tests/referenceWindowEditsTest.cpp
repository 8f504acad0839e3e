/*
 * Tests edits in the reference window and the caches behind its overlays. The window tests mostly
 * open stored photo text, edit through the window's functions or widgets, then read back the
 * photo's state, the document's text or cameraGeneration, which shows whether the cameras were
 * solved again. The overlay tests watch two keys, one for the mesh lines and one for the mask
 * preview: an empty key means the result has to be built at the next request, and an unchanged key
 * means the cache was used. The mask image test needs no window.
 */
#include "referenceWindowTestBase.h"

#include "app/document/GroomDocument.h"
#include "app/tools/PhotoView.h"
#include "app/tools/maskTintImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

namespace velloran::app::toolstest {
namespace {

// A level stroke of two points, so its distance from a point between its ends is just the
// difference in y.
std::vector<PhotoPoint> line(float y, float x0, float x1) { return {{x0, y}, {x1, y}}; }

TEST_F(ReferenceWindowTest, TheEraserWithoutARadiusUsesAFiftiethOfThePhoto) {
    const CapPhotos photos(*scalp);
    open(storedPhotoText({storedPhoto("wide", photos.paths[0], 3000, 2000, {})}));
    window->addFlowArrow(line(100.0f, 0.0f, 500.0f), true);
    window->addFlowArrow(line(400.0f, 0.0f, 500.0f), true);
    const std::string stored = host.document()->references();
    // Taken after both arrows are in, so that any later difference comes from the eraser alone.
    const uint64_t generation = window->cameraGeneration;
    // 70 px from both arrows: misses, records nothing, writes nothing, solves nothing.
    EXPECT_EQ(window->eraseFlowArrows({{250.0f, 170.0f}}, 0.0f), 0u);
    // The latest undo step is still the second arrow, so the miss added none of its own.
    EXPECT_EQ(photo().state.undoLabel(), "flow arrow");
    EXPECT_EQ(host.document()->references(), stored);
    EXPECT_EQ(window->cameraGeneration, generation);
    // 59 px away: within 3000 / 50.
    EXPECT_EQ(window->eraseFlowArrows({{250.0f, 159.0f}}, 0.0f), 1u);
    // The radius is 60 px here: the arrow at y = 100 is 59 px away and goes, the one at y = 400 is
    // 241 px away and stays.
    EXPECT_EQ(photo().state.annotations().flowArrows.size(), 1u);
    EXPECT_NE(host.document()->references(), stored);
}

TEST_F(ReferenceWindowTest, ClearingNothingStillSolvesWritesAndRepaints) {
    const CapPhotos photos(*scalp);
    open(storedCapPhotos(photos));
    // Blanks the document's text behind the window's back, so the three photos found below can
    // only come from a fresh write by the window.
    host.document()->setReferences("");
    const uint64_t generation = window->cameraGeneration;
    QTest::mouseClick(window->findChild<QPushButton*>("referenceClearArrows"), Qt::LeftButton);
    EXPECT_EQ(window->cameraGeneration, generation + 1);
    // Clearing when there are no arrows must not leave an undo step that changes nothing.
    EXPECT_FALSE(photo().state.canUndo());
    EXPECT_EQ(nlohmann::json::parse(host.document()->references()).size(), 3u);
}

TEST_F(ReferenceWindowTest, TheFocalGuessIsAFiftyMillimetreLensUntilLinedUp) {
    PhotoRecord photo;
    photo.width = 4000;
    open();
    // Only the width matters for the guess: 4000 * 50 / 36 is about 5555.6 px. Once the photo is
    // lined up, the camera's own focal length replaces it.
    EXPECT_DOUBLE_EQ(window->focalPixels(photo), 4000.0 * 50.0 / 36.0);
    photo.linedUp = true;
    photo.camera.focalPx = 3000.0;
    EXPECT_DOUBLE_EQ(window->focalPixels(photo), 3000.0);
}

TEST_F(ReferenceWindowTest, ArrowShapesHaveHeadsWhenDirectedAndFollowTheHistory) {
    const CapPhotos photos(*scalp);
    open(storedPhotoText({storedPhoto("photo", photos.paths[0], 2000, 1500, {})}));
    window->addFlowArrow(line(100.0f, 0.0f, 400.0f), true);
    window->addFlowArrow(line(300.0f, 0.0f, 400.0f), false);
    const std::vector<StrokeShape> shapes = window->flowArrowShapes();
    ASSERT_EQ(shapes.size(), 2u);
    ASSERT_TRUE(shapes[0].hasHead);
    // The arrow is level, so the x distance from the tip to the middle of the head's two back
    // corners is the head's length along the shaft.
    EXPECT_NEAR(shapes[0].tip.x - (shapes[0].headLeft.x + shapes[0].headRight.x) / 2.0f, 50.0f,
                1e-3f);
    EXPECT_FALSE(shapes[1].hasHead);
    // Undo then add another arrow: the count is as before, the shapes are new.
    window->undo();
    window->addFlowArrow(line(900.0f, 0.0f, 400.0f), true);
    ASSERT_EQ(window->flowArrowShapes().size(), 2u);
    // A cache checked by the number of arrows alone would still return the undone arrow at y =
    // 300, which has no head.
    EXPECT_FLOAT_EQ(window->flowArrowShapes()[1].points.front().y, 900.0f);
    EXPECT_TRUE(window->flowArrowShapes()[1].hasHead);
}

TEST_F(ReferenceWindowTest, AStaleMeshDragIndexIsIgnored) {
    const CapPhotos photos(*scalp);
    open(storedCapPhotos(photos));
    // Adding a marker and undoing it leaves the index a drag would still hold pointing past the
    // end of the mesh side.
    window->addMarker(1, photos.landmarks[0].sides[1][0]);
    window->undo();
    const MarkerPairs before = photo().state.annotations().landmarks;
    // Both ways of moving a marker have to check the index themselves; neither may change the
    // pairs.
    window->moveMarker(1, 4, photos.landmarks[0].sides[1][1], false);
    window->moveLandmarkTo(1, 4, 0.0, 1.0, 0.0, true);
    EXPECT_EQ(photo().state.annotations().landmarks, before);
    // Moving a mesh landmark snaps it to the scalp.
    window->moveLandmarkTo(1, 0, 0.0, 2.0, 0.0, true);
    const Vec3f& moved = photo().state.annotations().landmarks.sides[1][0].position;
    // (0, 2, 0) is straight above the pole, so the nearest point of the cap is the pole itself, at
    // y = 1.
    EXPECT_NEAR(moved.y, 1.0f, 1e-4f);
    // The marker's location must follow its position; a face of 0 or more names a triangle of the
    // scalp.
    EXPECT_GE(photo().state.annotations().landmarks.sides[1][0].location.face, 0);
}

TEST(MaskTintImage, HalfAMatteIsAlpha128AndAFaintTint) {
    RefImage matte = zeroImage(2, 1, 1);
    // One value halfway and one above 1: 0.5 * 255 = 127.5 rounds to 128, and 2.0 is clamped to
    // 255.
    matte.pixels = {0.5f, 2.0f};
    const QImage alpha = matteAlphaImage(matte);
    EXPECT_EQ(alpha.format(), QImage::Format_Alpha8);
    EXPECT_EQ(alpha.constScanLine(0)[0], 128);
    EXPECT_EQ(alpha.constScanLine(0)[1], 255);
    const QImage tint = maskTintImage(matte);
    EXPECT_EQ(tint.format(), QImage::Format_ARGB32_Premultiplied);
    // A full matte tints with alpha 90, so half of it gives 45, give or take rounding.
    EXPECT_NEAR(qAlpha(tint.pixel(0, 0)), 45, 1);
    EXPECT_EQ(qAlpha(tint.pixel(1, 0)), 90);
    // pixelColor divides the alpha out again. The stored premultiplied green is only about 230 *
    // 90 / 255 = 81.
    EXPECT_EQ(tint.pixelColor(1, 0).toRgb().green(), 230);
}

// A lined-up front photo with overlays to look at.
class ReferenceOverlayTest : public ReferenceWindowTest {
protected:
    void SetUp() override {
        // No camera is passed, so the lined-up state asserted below has to come from solving the
        // landmarks on opening.
        open(storedPhotoText({storedPhoto("front", photos.paths[0], capPhotoWidth, capPhotoHeight,
                                          PhotoAnnotations{photos.landmarks[0], {}, {}})}));
        ASSERT_TRUE(photo().linedUp);
    }
    // Built in the constructor, before SetUp runs, so the base class must have its scalp ready by
    // then.
    CapPhotos photos{*scalp};
};

TEST_F(ReferenceOverlayTest, OutlineAndWireframeLinesFollowTheModeAndTheCamera) {
    const std::vector<OverlaySegment> outline = window->meshOverlay();
    EXPECT_FALSE(outline.empty());
    // Rendering into an image runs the paint code at once, without waiting for the event loop.
    QImage canvas(window->photoView->size(), QImage::Format_ARGB32_Premultiplied);
    window->overlayCombo->setCurrentIndex(2);
    // Changing the mode only drops the key; the lines are not rebuilt until something asks for
    // them.
    EXPECT_FALSE(window->meshOverlayKey);
    window->photoView->render(&canvas);
    // A set key with an empty cache means "built, nothing to draw", which keeps later paints from
    // building again.
    EXPECT_TRUE(window->meshOverlayKey);
    EXPECT_TRUE(window->meshOverlayCache.empty());
    // "Outline" again: built at the next paint.
    window->overlayCombo->setCurrentIndex(0);
    window->photoView->render(&canvas);
    EXPECT_EQ(window->meshOverlayCache, outline);
    window->overlayCombo->setCurrentIndex(1);
    const std::vector<OverlaySegment> wireframe = window->meshOverlay();
    EXPECT_GT(wireframe.size(), outline.size());
    // Unchanged inputs reuse the cache; a new camera rebuilds it.
    const auto key = window->meshOverlayKey;
    window->meshOverlay();
    EXPECT_EQ(window->meshOverlayKey, key);
    // Moving a photo landmark solves the camera again, and the lines depend on that camera.
    window->moveLandmarkTo(0, 0, 200.0, 150.0, 0.0, true);
    window->meshOverlay();
    EXPECT_NE(window->meshOverlayKey, key);
}

TEST_F(ReferenceOverlayTest, AnUnreadableMaskIsReportedOnceAndRetriedOnANewCamera) {
    photo().maskPath = photos.folder.filePath("missing-mask.png");
    window->maskTintBox->setChecked(true);
    EXPECT_EQ(window->analysis(), nullptr);
    const QString reported = window->messageLabel->text();
    EXPECT_TRUE(reported.startsWith("Mask preview: ")) << reported.toStdString();
    // Emptied so that a second report of the same failure would show.
    window->messageLabel->clear();
    // The second overlay asks for the same analysis, so the remembered failure has to answer
    // without a message.
    window->flowFieldBox->setChecked(true);
    EXPECT_EQ(window->analysis(), nullptr);
    EXPECT_EQ(window->messageLabel->text(), "");
    // One pixel is enough to give a new camera, which makes the old failure out of date.
    window->moveLandmarkTo(0, 1, photo().state.annotations().landmarks.sides[0][1].position.x + 1,
                           photo().state.annotations().landmarks.sides[0][1].position.y, 0.0, true);
    EXPECT_EQ(window->analysis(), nullptr);
    EXPECT_EQ(window->messageLabel->text(), reported);
}

TEST_F(ReferenceOverlayTest, MaxLengthRebuildsThePreviewAndNotTheLines) {
    window->maskTintBox->setChecked(true);
    // Read only before the setting changes below, since the rebuild may replace what it points to.
    const ReferenceViewPreview* preview = window->analysis();
    ASSERT_NE(preview, nullptr) << window->messageLabel->text().toStdString();
    EXPECT_FALSE(window->analysisImage.isNull());
    EXPECT_EQ(window->analysisImage.size(), QSize(preview->matte.width, preview->matte.height));
    window->meshOverlay();
    const auto linesKey = window->meshOverlayKey;
    const auto previewKey = window->analysisKey;
    // The box must not hold 0.25 already: Qt signals only a real change, and the key would stay.
    window->maxLengthSpin->setValue(0.25);
    EXPECT_FALSE(window->analysisKey);
    ASSERT_NE(window->analysis(), nullptr);
    EXPECT_NE(window->analysisKey, previewKey);
    window->meshOverlay();
    EXPECT_EQ(window->meshOverlayKey, linesKey);
    // The overlay mode the other way round.
    const auto rebuilt = window->analysisKey;
    // Now the lines have to be rebuilt while the preview keeps its key.
    window->overlayCombo->setCurrentIndex(1);
    window->analysis();
    window->meshOverlay();
    EXPECT_EQ(window->analysisKey, rebuilt);
    EXPECT_NE(window->meshOverlayKey, linesKey);
}

TEST_F(ReferenceOverlayTest, APhotoNotLinedUpGetsNoLinesAndNoPreview) {
    window->clearLandmarks();
    photo().linedUp = false;
    window->maskTintBox->setChecked(true);
    // linedUp was written directly, past the window, so the key is dropped by hand to keep old
    // lines from being returned.
    window->meshOverlayKey.reset();
    EXPECT_TRUE(window->meshOverlay().empty());
    EXPECT_EQ(window->analysis(), nullptr);
}

} // namespace
} // namespace velloran::app::toolstest
