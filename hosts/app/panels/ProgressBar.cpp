/*
 * Paints a stored fraction as a rounded fill over a track; the setter only stores the value and
 * schedules the repaint that reads it.
 */
#include "app/panels/ProgressBar.h"

#include "app/ui/themeColors.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velloran::app {

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) { setFixedHeight(8); }

void ProgressBar::setFraction(double fraction) {
    // NaN counts as no progress.
    fraction_ = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    update();
}

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::trackColor());
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
    // Without this return the minimum below would show 8 px of progress at zero.
    if (fraction_ <= 0.0)
        return;
    // At least the corners' width, so a first step shows.
    const double filled = std::max(8.0, width() * fraction_);
    // On a bar 200 px wide, 0.01 gives 2 px, raised to 8, and 0.5 gives 100.
    painter.setBrush(theme::emerald());
    painter.drawRoundedRect(QRectF(0, 0, filled, height()), 4, 4);
}

} // namespace velloran::app
