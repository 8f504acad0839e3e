/*
 * Finds the shortest convincing repeat distance in a signal by correlating it with shifted copies
 * of itself. The mean and variance come first, because each lag is normalised by them.
 */
#include "reference/autocorrelationPeak.h"

#include <algorithm>

namespace velloran {

AutocorrelationPeak autocorrelationPeak(const std::vector<float>& values, int minimumLag) {
    const std::size_t n = values.size();
    if (n == 0)
        return {};
    double mean = 0.0;
    for (float v : values)
        mean += v;
    mean /= static_cast<double>(n);
    double variance = 0.0;
    for (float v : values)
        variance += (v - mean) * (v - mean);
    variance /= static_cast<double>(n);
    if (variance < 1e-12)
        return {};
    const std::size_t h = n / 2;
    // Lags beyond h give the peak test its right neighbour: n = 10 gives h = 5 and lags 0 to 6.
    const std::size_t lags = std::min(h + 2, n);
    std::vector<double> a(lags);
    for (std::size_t j = 0; j < lags; ++j) {
        double sum = 0.0;
        for (std::size_t k = j; k < n; ++k)
            sum += (values[k] - mean) * (values[k - j] - mean);
        // Dividing by the n - j overlapping terms keeps long lags from shrinking merely because
        // fewer samples overlap.
        a[j] = sum / (static_cast<double>(n - j) * variance);
    }
    // Walks off the peak around lag 0, where any signal matches itself.
    std::size_t i = 1;
    while (i < h && a[i] > 0.0)
        ++i;
    for (std::size_t j = std::max(i + 1, static_cast<std::size_t>(std::max(minimumLag, 0)));
         j < h && j + 1 < lags; ++j)
        if (a[j] > a[j - 1] && a[j] >= a[j + 1])
            return {static_cast<int32_t>(j), a[j]};
    return {};
}

} // namespace velloran
