#pragma once

#include <QString>

#include <cstdint>

namespace velloran::app {

// The status line after an evaluation: "%1 strands, %2 points, %3 guides, evaluated in %4 ms",
// the milliseconds with one decimal.
QString evaluationStatus(uint64_t strands, uint64_t points, uint64_t guides, double milliseconds);

} // namespace velloran::app
