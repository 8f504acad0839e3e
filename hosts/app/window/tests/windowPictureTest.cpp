// The window picture put together from a base and the overlay, and the capture on the offscreen
// platform, where no frame is ever drawn on a screen.
#include "app/overlay/OverlayHost.h"
#include "app/ui/themeColors.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace velloran::app {
namespace {

// An overlay control that paints itself in one colour.
class Swatch : public QWidget {
public:
    Swatch(QWidget* parent, QColor color, QRect geometry) : QWidget(parent), color_(color) {
        setGeometry(geometry);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

// The window's overlay at the size with only the viewport left showing.
void bareOverlay(MainWindow& window, QSize size) {
    window.views().overlay->resize(size);
    for (QObject* child : window.views().overlay->children())
        if (auto* widget = qobject_cast<QWidget*>(child);
            widget && widget != window.views().viewport)
            widget->hide();
}

TEST(WindowPicture, TheBaseIsStretchedAndVisibleControlsAndMenusLieOverIt) {
    MainWindow window;
    bareOverlay(window, QSize(200, 100));
    QImage red(100, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QImage stretched = window.parts().picture.composeWindowImage(red);
    ASSERT_EQ(stretched.size(), QSize(200, 100));
    EXPECT_EQ(stretched.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(stretched.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(stretched.pixelColor(199, 99), QColor(Qt::red));

    new Swatch(window.views().overlay, Qt::green, QRect(10, 10, 30, 30));
    auto* hidden = new Swatch(window.views().overlay, Qt::blue, QRect(100, 10, 30, 30));
    hidden->hide();
    QPixmap menu(10, 10);
    menu.fill(Qt::yellow);
    window.parts().picture.setMenuSnapshots({{menu, QPoint(30, 30)}});
    const QImage composed = window.parts().picture.composeWindowImage(red);
    EXPECT_EQ(composed.pixelColor(15, 15), QColor(Qt::green));
    EXPECT_EQ(composed.pixelColor(110, 20), QColor(Qt::red)) << "the hidden control is left out";
    EXPECT_EQ(composed.pixelColor(35, 35), QColor(Qt::yellow)) << "the menu lies over the control";
    EXPECT_EQ(composed.pixelColor(42, 42), QColor(Qt::red));
}

TEST(WindowPicture, WithoutABaseOrAFramebufferTheBackgroundFillsIt) {
    MainWindow window;
    bareOverlay(window, QSize(64, 48));
    const QImage picture = window.parts().picture.composeWindowImage(QImage());
    ASSERT_EQ(picture.size(), QSize(64, 48));
    // The offscreen platform has no framebuffer to grab.
    EXPECT_EQ(picture.pixelColor(32, 24).rgb(), theme::background().rgb());
    EXPECT_EQ(picture.pixelColor(0, 47).rgb(), theme::background().rgb());
}

TEST(WindowPicture, AnOverlayOfNoSizeGivesANullPicture) {
    MainWindow window;
    window.views().overlay->resize(0, 0);
    QImage base(10, 10, QImage::Format_RGB32);
    base.fill(Qt::red);
    EXPECT_TRUE(window.parts().picture.composeWindowImage(base).isNull());
    window.views().overlay->resize(0, 50);
    EXPECT_TRUE(window.parts().picture.composeWindowImage(base).isNull());
}

TEST(WindowPicture, TheOffscreenCaptureArrivesWithoutAnyFrameDrawn) {
    MainWindow window;
    window.views().overlay->resize(320, 200);
    QSignalSpy frames(window.views().viewport, &Viewport::frameDrawn);
    std::vector<QImage> pictures;
    bool returned = false;
    bool calledBeforeReturn = false;
    window.parts().picture.capture([&](const QImage& image) {
        calledBeforeReturn = !returned;
        pictures.push_back(image);
    });
    returned = true;
    EXPECT_TRUE(pictures.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pictures.empty(); }, 5000));
    EXPECT_FALSE(calledBeforeReturn);
    EXPECT_EQ(frames.count(), 0);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures.front().size(), QSize(320, 200));
    QTest::qWait(700);
    EXPECT_EQ(pictures.size(), 1u) << "one capture, one callback";
}

TEST(WindowPictureFromEnvironment, ADevicePixelRatioOfOneAndAHalfScalesThePicture) {
    ASSERT_EQ(qEnvironmentVariable("QT_SCALE_FACTOR"), "1.5") << "runs as its own test entry";
    MainWindow window;
    bareOverlay(window, QSize(800, 600));
    ASSERT_DOUBLE_EQ(window.views().overlay->devicePixelRatioF(), 1.5);
    const QImage picture = window.parts().picture.composeWindowImage(QImage());
    EXPECT_EQ(picture.size(), QSize(1200, 900));
    EXPECT_DOUBLE_EQ(picture.devicePixelRatio(), 1.5);
    // Controls are placed in logical coordinates: one at (400, 300) covers device pixel 600, 450.
    new Swatch(window.views().overlay, Qt::green, QRect(400, 300, 20, 20));
    EXPECT_EQ(window.parts().picture.composeWindowImage(QImage()).pixelColor(610, 460),
              QColor(Qt::green));
}

} // namespace
} // namespace velloran::app
