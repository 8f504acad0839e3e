#pragma once

#include <QString>

class QWidget;

namespace velloran::app {
class ValueSlider;
} // namespace velloran::app

namespace velloran::app::detail {

// A stacked slider (caption above the track) over min..max that typed values are clamped to as
// well, in the theme's blue.
ValueSlider* makeSlider(const QString& caption, double min, double max, double step, int decimals,
                        QWidget* parent);

} // namespace velloran::app::detail
