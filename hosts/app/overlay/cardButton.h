#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace velloran::app {

class RoundButton;

// The pill buttons of the overlay's cards: one look for both states, only sizes and colours vary.
struct CardButtonStyle {
    int diameter;
    double radius;
    int padding;
    int fontSize;
    int weight;
};

RoundButton* cardButton(QWidget* parent, const QString& text, const CardButtonStyle& style,
                        const QColor& fill, const QColor& textColor);

} // namespace velloran::app
