#pragma once

#include <QString>

namespace velloran::app {

// The value in fixed notation with `decimals` (clamped to 0..12) in the C locale, trailing zeros
// and then a trailing point removed when there is a point; "-0" is written "0".
QString trimmedNumber(double value, int decimals);

} // namespace velloran::app
