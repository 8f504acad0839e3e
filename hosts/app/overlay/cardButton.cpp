/*
 * Creates a RoundButton as a child of the given parent and passes one fill and one text colour for
 * both states, so neither colour changes with the button's state.
 */
#include "app/overlay/cardButton.h"

#include "app/ui/RoundButton.h"

namespace velloran::app {

RoundButton* cardButton(QWidget* parent, const QString& text, const CardButtonStyle& style,
                        const QColor& fill, const QColor& textColor) {
    auto* button = new RoundButton(parent);
    button->setText(text);
    button->setDiameter(style.diameter);
    button->setRadius(style.radius);
    button->setPadding(style.padding);
    button->setFontSize(style.fontSize);
    button->setFontWeight(style.weight);
    button->setFill(fill, fill);
    button->setTextColors(textColor, textColor);
    return button;
}

} // namespace velloran::app
