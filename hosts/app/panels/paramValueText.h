#pragma once

#include <QString>

namespace velloran::app {

struct ValueFormat;

// The text of a displayed value: an integer parameter's value rounded half away from zero,
// else trimmedNumber at the format's decimals ("-0" never shown); then the suffix.
QString paramValueText(const ValueFormat& format, bool integer, double displayed);

} // namespace velloran::app
