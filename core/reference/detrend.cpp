/*
 * Subtracts the least-squares line over the index from a series, in place, with its sums kept in
 * double.
 */
#include "reference/detrend.h"

#include <cmath>

namespace velloran {

void detrend(std::vector<float>& values) {
    if (values.empty())
        return;
    const double n = static_cast<double>(values.size());
    double si = 0.0, sv = 0.0, sii = 0.0, siv = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double x = static_cast<double>(i);
        si += x;
        sv += values[i];
        sii += x * x;
        siv += x * values[i];
    }
    const double denominator = n * sii - si * si;
    // A single value has denominator 0; slope 0 then makes the line its mean and the result 0. For
    // 1, 3, 5 the slope is (39 - 27) / 6 = 2 and the intercept 1, leaving zeros.
    const double slope = std::fabs(denominator) > 1e-12 ? (n * siv - sv * si) / denominator : 0.0;
    const double intercept = (sv - slope * si) / n;
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(values[i] - (slope * static_cast<double>(i) + intercept));
}

} // namespace velloran
