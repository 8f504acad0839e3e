/*
 * Paints a rounded panel from a stored radius and colour; each setter stores its value and
 * schedules a repaint, and paintEvent reads both.
 */
#include "app/ui/GlassPanel.h"

#include "app/ui/paintGlass.h"
#include "app/ui/themeColors.h"

#include <QPainter>

namespace velloran::app {

GlassPanel::GlassPanel(QWidget* parent, double radius)
    : QWidget(parent), radius_(radius), color_(theme::panelFill()) {
    // Qt is to paint no background of its own, so the corners outside the rounded shape keep
    // showing what lies behind.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_StyledBackground, false);
}

void GlassPanel::setColor(const QColor& color) {
    color_ = color;
    update();
}

void GlassPanel::setRadius(double radius) {
    radius_ = radius;
    update();
}

void GlassPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Glass themes give no outline colour, so their panels have none.
    paintGlass(painter, rect(), radius_, color_, theme::panelOutline());
}

} // namespace velloran::app
