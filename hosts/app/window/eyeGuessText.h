#pragma once

#include "app/lookdev/SceneBounds.h"

#include <QString>

namespace velloran::app {

// The eye prompt's first text: for valid bounds, one eye of a head looking along +z, to the +x
// side of its middle, as "cx, cy, cz, 0, 0, 1, r" (4 significant digits); else
// "0, 0, 1, 0, 0, 1, 0.12".
QString eyeGuessText(const SceneBounds& bounds);

} // namespace velloran::app
