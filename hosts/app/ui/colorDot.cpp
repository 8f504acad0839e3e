/*
 * Builds a square label whose corner radius is half its side, so size 10 gets 5 px.
 */
#include "app/ui/colorDot.h"

#include <QColor>
#include <QLabel>

namespace velloran::app {

QLabel* colorDot(const QColor& color, int size, QWidget* parent) {
    auto* dot = new QLabel(parent);
    dot->setFixedSize(size, size);
    dot->setStyleSheet(
        QStringLiteral("background: %1; border-radius: %2px;").arg(color.name()).arg(size / 2));
    return dot;
}

} // namespace velloran::app
