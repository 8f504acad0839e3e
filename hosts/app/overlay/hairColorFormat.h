#pragma once

#include <QString>

#include <functional>
#include <string>

namespace velloran::app {

// The value text of a HairColor parameter: the number with the decimals of its unit and
// description, then the unit's suffix; the value is not scaled, and "fraction" shows as a plain
// number. A parameter the description does not list shows 2 decimals and no unit.
std::function<QString(double)> hairColorFormat(const std::string& param);

} // namespace velloran::app
