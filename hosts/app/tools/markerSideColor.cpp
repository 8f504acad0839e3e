/*
 * Picks one of two fixed opaque colours by comparing the side with zero.
 */
#include "app/tools/markerSideColor.h"

namespace velloran::app {

QColor markerSideColor(int side) { return side == 0 ? QColor(255, 217, 26) : QColor(38, 230, 255); }

} // namespace velloran::app
