#pragma once

#include <QColor>

namespace velloran::app {

// The colour of a side's markers: yellow for side 0, cyan for any other.
QColor markerSideColor(int side);

} // namespace velloran::app
