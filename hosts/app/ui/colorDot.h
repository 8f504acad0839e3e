#pragma once

class QColor;
class QLabel;
class QWidget;

namespace velloran::app {

// A label of fixed size × size drawn as a round dot in the colour by its style sheet.
QLabel* colorDot(const QColor& color, int size, QWidget* parent);

} // namespace velloran::app
