#pragma once

#include <cstdint>

namespace velloran::app {

// done / total clamped to 0 to 1; 0 when total is 0.
double progressFraction(uint64_t done, uint64_t total);

// floor(100 x done / total) without overflow, unclamped; 0 when total is 0.
uint64_t progressPercent(uint64_t done, uint64_t total);

} // namespace velloran::app
