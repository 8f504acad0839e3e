#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

struct AutocorrelationPeak {
    int32_t lag = -1; // -1 when there is none
    double correlation = 0.0;
};

// The first local maximum of the normalised autocorrelation below half the length, at or
// after minimumLag and after the correlation first stops being positive; lag -1 for a flat
// signal or no such maximum.
AutocorrelationPeak autocorrelationPeak(const std::vector<float>& values, int minimumLag);

} // namespace velloran
