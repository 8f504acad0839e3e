/*
 * Fits a window to a share of its screen, each side on its own, and centres it there. fitToScreen
 * uses the same fitted size for the resize and for the centring.
 */
#include "app/ui/WindowFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace velloran::app {
namespace {

int fittedSide(int preferred, int available, double fraction, int minimum) {
    // The order decides conflicts: the available side is applied last and wins over the minimum.
    // With fraction 0.92, preferred 1200 and minimum 640, 1000 available gives 920, while 500
    // available ends at 500.
    int side = std::max(1, int(double(available) * fraction));
    side = std::min(side, preferred);
    side = std::max(side, minimum);
    return std::min(side, available);
}

} // namespace

QSize theme::fittedSize(QSize preferred, const QRect& available, double fraction, QSize minimum) {
    if (available.isEmpty())
        return preferred;
    return QSize(fittedSide(preferred.width(), available.width(), fraction, minimum.width()),
                 fittedSide(preferred.height(), available.height(), fraction, minimum.height()));
}

QPoint centredTopLeft(const QRect& available, QSize size) {
    // QRect's centre rounds down: 1920 px from 0 gives 959, so a 1000 px window starts at 459.
    const QPoint centre = available.center();
    return QPoint(centre.x() - size.width() / 2, centre.y() - size.height() / 2);
}

void fitToScreen(QWidget* window, QSize preferred) {
    if (!window)
        return;
    QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QSize size = theme::fittedSize(preferred, available, 0.92, QSize(640, 400));
    window->resize(size);
    if (!available.isEmpty())
        window->move(centredTopLeft(available, size));
}

} // namespace velloran::app
