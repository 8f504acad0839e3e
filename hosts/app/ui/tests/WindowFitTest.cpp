#include "qtPrinters.h"

#include "app/ui/WindowFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(WindowFitTest, TheFittedSizeTakesThePreferredTheFractionTheMinimumThenTheScreen) {
    struct FitCase {
        QRect available;
        QSize fitted;
    };
    const FitCase cases[] = {
        {QRect(0, 0, 1920, 1040), QSize(1400, 900)}, // the preferred size fits
        {QRect(0, 0, 1280, 720), QSize(1152, 648)},  // 90 % of each side
        {QRect(0, 0, 700, 500), QSize(700, 500)},    // the minimum cut back to the screen
        {QRect(), QSize(1400, 900)},                 // no screen: the preferred size
    };
    for (const FitCase& c : cases)
        EXPECT_EQ(theme::fittedSize(QSize(1400, 900), c.available, 0.9, QSize(800, 600)), c.fitted)
            << c.available.width() << " by " << c.available.height();
}

TEST(WindowFitTest, AWindowIsCentredOnTheAvailableArea) {
    const QRect available(0, 40, 1280, 680);
    const QSize size = theme::fittedSize(QSize(1600, 1000), available, 0.92, QSize(640, 400));
    // 92 % of each side, truncated, around the centre (639, 379).
    EXPECT_EQ(size, QSize(1177, 625));
    EXPECT_EQ(centredTopLeft(available, size), QPoint(51, 67));
}

TEST(WindowFitTest, FitToScreenSizesAndCentresTheWindowOnItsScreen) {
    QWidget window;
    fitToScreen(&window, QSize(1600, 1000));
    const QRect available = window.screen()->availableGeometry();
    ASSERT_FALSE(available.isEmpty());
    const QSize expected(int(available.width() * 0.92), int(available.height() * 0.92));
    EXPECT_EQ(window.size(), expected);
    EXPECT_EQ(window.pos(), centredTopLeft(available, expected));
    // A null window is left alone.
    fitToScreen(nullptr, QSize(1600, 1000));
}

} // namespace
} // namespace velloran::app
