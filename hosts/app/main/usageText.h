#pragma once

#include <QString>

namespace velloran::app {

// What --help and -h print: 31 lines, each ending in a newline, printed unchanged.
QString usageText();

} // namespace velloran::app
