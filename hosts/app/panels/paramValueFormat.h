#pragma once

#include <QString>

#include <string>

namespace velloran::app {

// How a number parameter is shown: displayed value = stored value × scale, then the suffix.
struct ValueFormat {
    double scale = 1.0;
    // Carries its own leading space where it has one ("%" has none, " s" has).
    QString suffix;
    int decimals = 3;
};

// The format of a unit name (compared exactly; "" and unknown names show the bare number),
// for an integer parameter or not, with the description's decimals (negative: absent, 3).
// Only a non-integer "fraction" is rescaled, to percent.
ValueFormat paramValueFormat(const std::string& unit, bool integer, int decimals);

} // namespace velloran::app
