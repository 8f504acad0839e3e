// Saving the view as an image: its size in device pixels, the frames per mode, a failed write,
// and a dressed head (a prop and an eye under the fixture groom) as a person sees it.
#include "app/lookdev/Surface.h"
#include "app/overlay/OverlayHost.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "propObjFixtures.h"
#include "windowFixtures.h"

#include "../../ui/tests/qtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// The fixture groom in a shown window whose viewport has the size, on the plain path: software
// GL redraws the shown look-dev view without end in the Look mode.
void showAtViewSize(MainWindow& window, QSize view) {
    window.setLookdev(false);
    window.setDocument(windowtest::fixtureGroom());
    window.viewport()->setFixedSize(view);
    // The extra 600 by 300 leaves room for the rest of the window around the fixed viewport.
    window.resize(view + QSize(600, 300));
    window.show();
    // ASSERT returns from the enclosing function without a value, so this helper has to be void.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    // The image sizes expected by the tests follow from this size, so a layout that did not grant
    // it is caught here.
    ASSERT_EQ(window.viewport()->size(), view);
}

TEST(MainWindowSaveImageGl, AHiddenViewSavesTheFallbackSizeAndAnUnwritableSuffixLeavesNoFile) {
    const QTemporaryDir folder;
    {
        // Never shown, so its viewport has no size on screen to save and the fallback of 1280 by
        // 720 applies.
        MainWindow hidden;
        hidden.setLookdev(false);
        hidden.setDocument(windowtest::fixtureGroom());
        const QString path = QDir(folder.path()).filePath("hidden.png");
        ASSERT_TRUE(hidden.saveImage(path)) << hidden.lastMessage().toStdString();
        EXPECT_EQ(hidden.lastMessage(), QStringLiteral("Saved the image hidden.png (1280x720)"));
        EXPECT_EQ(QImage(path).size(), QSize(1280, 720));
    }
    MainWindow window;
    showAtViewSize(window, QSize(160, 120));
    // Two different failures: a suffix that is no image format, and a valid suffix in a folder
    // that does not exist.
    for (const QString& bad :
         {QDir(folder.path()).filePath("out.xyz"), QDir(folder.path()).filePath("no/out.png")}) {
        EXPECT_FALSE(window.saveImage(bad));
        EXPECT_EQ(window.lastMessage(), QStringLiteral("Cannot write the image %1").arg(bad));
        EXPECT_FALSE(QFileInfo::exists(bad)) << bad.toStdString();
    }
}

TEST(MainWindowSaveImageGl, TheLookModeAccumulatesThirtyTwoFramesTheOthersOne) {
    const QTemporaryDir folder;
    MainWindow window;
    showAtViewSize(window, QSize(160, 120));
    const struct {
        const char* mode;
        int frames;
    } cases[] = {{"look", 32}, {"groom", 1}, {"cards", 1}, {"export", 1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(window.showMode(c.mode)) << window.lastMessage().toStdString();
        const QString path = QDir(folder.path()).filePath(QStringLiteral("%1.jpg").arg(c.mode));
        ASSERT_TRUE(window.saveImage(path)) << window.lastMessage().toStdString();
        // Read after each save, so it counts the frames of that save; the modes after "look" also
        // show that its 32 do not carry over.
        EXPECT_EQ(window.lastOffscreenFrames(), c.frames) << c.mode;
        // The file is in device pixels, so the expected size follows the screen's ratio: at 1.5, a
        // view of 160 by 120 gives 240 by 180.
        const qreal ratio = window.viewport()->devicePixelRatioF();
        EXPECT_EQ(QImage(path).size(), QSize(qRound(160 * ratio), qRound(120 * ratio))) << c.mode;
    }
}

TEST(MainWindowSaveImageFromEnvironment, ADevicePixelRatioOfOneAndAHalfSavesDevicePixels) {
    // Qt reads the scale factor when the application object is created, so the test cannot set it
    // itself and needs a process started with it.
    ASSERT_EQ(qEnvironmentVariable("QT_SCALE_FACTOR"), "1.5") << "runs as its own test entry";
    const QTemporaryDir folder;
    MainWindow window;
    showAtViewSize(window, QSize(800, 600));
    ASSERT_DOUBLE_EQ(window.viewport()->devicePixelRatioF(), 1.5);
    const QString path = QDir(folder.path()).filePath("out.png");
    ASSERT_TRUE(window.saveImage(path)) << window.lastMessage().toStdString();
    EXPECT_EQ(window.lastMessage(), QStringLiteral("Saved the image out.png (1200x900)"));
    EXPECT_EQ(QImage(path).size(), QSize(1200, 900));
}

// Mean brightness of the pixels of a square around the point.
double brightnessAround(const QImage& image, QPoint centre, int half) {
    double sum = 0.0;
    int count = 0;
    // Both ends are included, so a side is 2 * half + 1 pixels long: half 3 averages 7 by 7, or 49
    // pixels. Pixels outside the image are left out of the sum and the count.
    for (int y = centre.y() - half; y <= centre.y() + half; ++y)
        for (int x = centre.x() - half; x <= centre.x() + half; ++x)
            if (image.rect().contains(x, y)) {
                // valueF is the HSV value, the largest of the three colour channels, from 0 to 1.
                sum += image.pixelColor(x, y).valueF();
                ++count;
            }
    // A square lying wholly outside the image gives 0 instead of dividing by zero.
    return count ? sum / count : 0.0;
}

TEST(MainWindowSaveImageGl, ADressedHeadShowsItsPropAndItsEyeShaded) {
    const QTemporaryDir folder;
    const QString head = QDir(folder.path()).filePath("head.obj");
    windowtest::writeTextFile(head.toStdString(),
                              windowtest::sphereObj("head", {0.5f, -0.6f, 0.5f}, 0.62f, 24, 48));
    MainWindow window;
    showAtViewSize(window, QSize(800, 600));
    ASSERT_TRUE(window.addProp(head, "skin", 32)) << window.lastMessage().toStdString();
    // About 0.604 from the head's centre, just inside its radius of 0.62, so an eye of radius 0.1
    // is half sunk and still stands out of the surface.
    const Vec3f eyeCentre{0.72f, -0.55f, 1.06f};
    ASSERT_TRUE(window.addEye(eyeCentre, Vec3f{0, 0, 1}, 0.1f, "eye blue", 32));
    window.adjustCamera(-30.0f, -20.0f, 0.0f);
    // Comes after the turn of the camera, so that the framing fits the view that is saved.
    window.frameAll();
    ASSERT_TRUE(window.showMode("look"));

    // Written outside the temporary folder, so the picture is still there to look at after the
    // test.
    const QString shot =
        QStringLiteral(VELLORAN_WINDOW_SCREENSHOTS) + QStringLiteral("/props-dressed-head.png");
    QDir().mkpath(QFileInfo(shot).path());
    ASSERT_TRUE(window.saveImage(shot)) << window.lastMessage().toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());

    QPointF headPixel;
    QPointF eyePixel;
    // The head's frontmost point: its centre's z of 0.5 plus the radius 0.62 gives 1.12. The eye's
    // is found the same way, 1.06 plus 0.1. Both are projected at the saved image's size, so the
    // results are pixels of that image.
    ASSERT_TRUE(window.projectToScreen({0.5f, -0.6f, 1.12f}, image.size(), headPixel));
    ASSERT_TRUE(window.projectToScreen(eyeCentre + Vec3f{0, 0, 0.1f}, image.size(), eyePixel));
    // The corner stands for the background, which relies on the framing leaving it empty.
    const QColor background = image.pixelColor(2, 2);
    const QColor skin = image.pixelColor(headPixel.toPoint());
    const QColor eye = image.pixelColor(eyePixel.toPoint());
    EXPECT_NE(skin, background) << "the head is drawn";
    EXPECT_GT(skin.redF(), skin.blueF()) << "skin is warm";
    EXPECT_NE(eye, skin) << "the eye is drawn over the head";
    // Shaded, not flat: the head's top faces the light, its underside does not.
    QPointF top;
    QPointF bottom;
    // This point and the next mirror each other, 0.5 above and below the head's centre and 0.3 in
    // front of it. Each lies about 0.58 from the centre, close under the surface.
    ASSERT_TRUE(window.projectToScreen({0.5f, -0.1f, 0.8f}, image.size(), top));
    ASSERT_TRUE(window.projectToScreen({0.5f, -1.1f, 0.8f}, image.size(), bottom));
    // Averages over small squares, so a single bright or dark pixel does not decide the result.
    EXPECT_GT(brightnessAround(image, top.toPoint(), 3) -
                  brightnessAround(image, bottom.toPoint(), 3),
              0.1);
}

} // namespace
} // namespace velloran::app
