/*
 * Draws the reference window on OpenGL with two lined-up photos, an arrow, two mask strokes and a
 * highlight, then saves one picture of the window per mode and a last one of the photo view alone.
 * The pictures are for a person to judge; the test itself checks only that they are saved, that
 * the mesh view has an image and that an analysis exists.
 */
#include "referenceWindowTestBase.h"

#include "app/tools/MarkerView.h"
#include "app/tools/PhotoView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTest>

namespace velloran::app::toolstest {
namespace {

// The window on OpenGL, so that the mesh view renders the scalp.
class ReferenceWindowShownGl : public ReferenceWindowTest {
protected:
    // The back end is chosen in the base constructor, before open() makes the window that renders
    // on it.
    ReferenceWindowShownGl() : ReferenceWindowTest("opengl") {}
};

TEST_F(ReferenceWindowShownGl, EachModeOverALinedUpPhotoForAPersonToLookAt) {
    const CapPhotos photos(*scalp, 6);
    open(storedPhotoText({storedPhoto("front", photos.paths[0], capPhotoWidth, capPhotoHeight,
                                      PhotoAnnotations{photos.landmarks[0], {}, {}}),
                          storedPhoto("side", photos.paths[1], capPhotoWidth, capPhotoHeight,
                                      PhotoAnnotations{photos.landmarks[1], {}, {}})}));
    ASSERT_TRUE(photo().linedUp);
    window->addFlowArrow({{200.0f, 120.0f}, {215.0f, 170.0f}, {225.0f, 220.0f}}, true);
    window->addMaskStroke({{120.0f, 240.0f}, {160.0f, 250.0f}}, 8.0f, false);
    window->addMaskStroke({{300.0f, 150.0f}, {320.0f, 140.0f}}, 8.0f, true);
    window->setHighlight(MarkerRef{1, 2});
    const QDir folder(QStringLiteral(VELLORAN_WINDOW_SCREENSHOTS));
    // Makes the folder itself with its parents; saving a picture into a missing folder would fail.
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    // Indexed by the mode number, so the names have to stand in the order of the window's modes.
    const char* names[] = {"landmarks", "flow", "hair", "backdrop"};
    for (int mode = 0; mode < 4; ++mode) {
        window->setMode(mode);
        window->maskTintBox->setChecked(mode >= Hair);
        window->flowFieldBox->setChecked(mode == Flow);
        // The view must have painted the new mode before the grab.
        settle(*window);
        QTest::qWait(50);
        const QImage shot = window->grab().toImage();
        EXPECT_TRUE(shot.save(folder.filePath(QString("reference-%1.png").arg(names[mode]))));
        EXPECT_FALSE(window->meshView->image().isNull());
    }
    EXPECT_NE(window->analysis(), nullptr) << window->messageLabel->text().toStdString();
    window->overlayCombo->setCurrentIndex(1);
    // Both boxes are still on or off from the last mode of the loop, so they are cleared to leave
    // the overlay unobscured.
    window->maskTintBox->setChecked(false);
    window->flowFieldBox->setChecked(false);
    EXPECT_TRUE(
        window->photoView->grab().toImage().save(folder.filePath("reference-wireframe.png")));
}

} // namespace
} // namespace velloran::app::toolstest
