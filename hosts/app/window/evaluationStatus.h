#pragma once

#include <QString>

#include <cstdint>

namespace velloran::app {

// The status line after an evaluation: "%1 strands, %2 points, %3 guides, evaluated in %4 ms",
// the milliseconds with one decimal. When the preview shows fewer strands than the groom's
// `fullStrands` the first part reads "%1 of %2 strands shown", with " (point budget 300k)"
// after it for a budget (thousands) above 0.
QString evaluationStatus(uint64_t strands, uint64_t points, uint64_t guides, double milliseconds,
                         uint64_t fullStrands = 0, double budgetThousands = 0.0);

} // namespace velloran::app
