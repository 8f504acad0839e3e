#pragma once

#include <QString>

namespace velloran::app {

// The Point budget slider's text for a value in thousands of points: "no limit" below 0.5,
// else the value rounded half away from zero followed by " k points".
QString pointBudgetText(double thousands);

} // namespace velloran::app
