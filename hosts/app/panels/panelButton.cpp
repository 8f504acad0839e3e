/*
 * Creates a RoundButton with fixed measurements and the caller's label and colours.
 */
#include "app/panels/panelButton.h"

#include "app/ui/RoundButton.h"

namespace velloran::app {

RoundButton* panelButton(QWidget* parent, const QString& label, const QColor& fill,
                         const QColor& text) {
    // A given parent deletes the button, as Qt does with children; with a null parent that falls
    // to the caller.
    auto* button = new RoundButton(parent);
    button->setText(label);
    button->setDiameter(30);
    button->setRadius(10);
    button->setPadding(12);
    button->setFontSize(12);
    button->setFontWeight(700);
    button->setFill(fill, fill);
    button->setTextColors(text, text);
    return button;
}

} // namespace velloran::app
