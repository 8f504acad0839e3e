/*
 * Measures how regularly hair waves around its overall direction. From each seed on the matte,
 * walk follows the smoothed field both ways and records the angle to the detailed field, and the
 * two halves are joined into one signal. findPeriod then looks for a repeat in that signal, and
 * the medians over the seeds become the result.
 */
#include "reference/measureCurl.h"

#include "reference/detail/matteMask.h"
#include "reference/median.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace velloran {

namespace {

constexpr int maxSteps = 64;
constexpr std::size_t minSamples = 48;

// The signed angles from the smoothed to the detailed field along one walk direction.
void walk(const OrientationField& field, const OrientationField& smoothed, const RefImage& matte,
          float x, float y, float sense, std::vector<float>& out) {
    const float pi = std::numbers::pi_v<float>;
    const int32_t w = field.width, h = field.height;
    float px = 0.0f, py = 0.0f;
    for (int step = 0; step < maxSteps; ++step) {
        // Written as a negation so that a NaN position also ends the walk.
        if (!(x >= 0.0f && x < static_cast<float>(w) && y >= 0.0f && y < static_cast<float>(h)))
            return;
        if (!detail::onMatte(matte, x, y, w, h))
            return;
        float gx = 0.0f, gy = 0.0f, gc = 0.0f, ax = 0.0f, ay = 0.0f, ac = 0.0f;
        if (!smoothed.sample(x, y, gx, gy, gc) || !field.sample(x, y, ax, ay, ac) || gc < 0.05f)
            return;
        // An orientation has no sign, so the first step takes it from sense and later steps flip
        // the vector to agree with the previous one. Without this the walk could turn back on
        // itself.
        if (step == 0) {
            gx *= sense;
            gy *= sense;
        } else if (gx * px + gy * py < 0.0f) {
            gx = -gx;
            gy = -gy;
        }
        // The angle from smoothed to detailed is folded into a quarter turn either way, since both
        // are axes: 170 degrees becomes -10. The fold also gives the backward walk, which runs
        // with the opposite vector, the same sign of angle as the forward one.
        float angle = std::atan2(gx * ay - gy * ax, gx * ax + gy * ay);
        if (angle > 0.5f * pi)
            angle -= pi;
        else if (angle < -0.5f * pi)
            angle += pi;
        out.push_back(angle);
        px = gx;
        py = gy;
        x += gx;
        y += gy;
    }
}

// The first autocorrelation maximum after the correlation first stops being positive;
// false when the signal is flat or the peak is short or weak.
bool findPeriod(const std::vector<float>& signal, int& period, double& variance) {
    const std::size_t n = signal.size();
    double mean = 0.0;
    for (float v : signal)
        mean += v;
    mean /= static_cast<double>(n);
    variance = 0.0;
    for (float v : signal)
        variance += (v - mean) * (v - mean);
    variance /= static_cast<double>(n);
    // A nearly constant signal has no wave, and the division by the variance below needs a value
    // clear of zero.
    if (variance < 1e-6)
        return false;
    const std::size_t half = n / 2;
    std::vector<double> a(half + 1);
    for (std::size_t j = 0; j <= half; ++j) {
        double sum = 0.0;
        for (std::size_t k = j; k < n; ++k)
            sum += (signal[k] - mean) * (signal[k - j] - mean);
        // Dividing by the n - j products summed keeps long lags from looking weaker just because
        // they overlap less.
        a[j] = sum / (static_cast<double>(n - j) * variance);
    }
    std::size_t j = 1;
    // Skips the peak around lag 0, where any signal matches itself. A sine of period 20 drops to
    // zero near lag 5 and peaks again at 20.
    while (a[j] > 0.0 && j < half)
        ++j;
    for (++j; j + 1 <= half; ++j)
        if (a[j] > a[j - 1] && a[j] >= a[j + 1]) {
            // The first maximum decides: if it is too short or weak, later ones are not tried.
            if (j >= 4 && a[j] >= 0.2) {
                period = static_cast<int>(j);
                return true;
            }
            return false;
        }
    return false;
}

} // namespace

CurlStats measureCurl(const OrientationField& field, const OrientationField& smoothed,
                      const RefImage& matte) {
    CurlStats stats;
    const int32_t w = field.width, h = field.height;
    if (w < 1 || h < 1)
        return stats;
    // A 1200 by 800 field gives a spacing of 30, with seeds at 15.5, 45.5 and so on.
    const int32_t t = std::max(8, std::max(w, h) / 40);
    std::vector<float> periods, amplitudes, backward, forward, signal;
    for (int32_t sy = t / 2; sy < h; sy += t)
        for (int32_t sx = t / 2; sx < w; sx += t) {
            const float x = static_cast<float>(sx) + 0.5f, y = static_cast<float>(sy) + 0.5f;
            if (!detail::onMatte(matte, x, y, w, h))
                continue;
            backward.clear();
            forward.clear();
            walk(field, smoothed, matte, x, y, -1.0f, backward);
            walk(field, smoothed, matte, x, y, 1.0f, forward);
            // Reversing the backward half puts the samples in order along the hair, from one end
            // through the seed to the other.
            signal.assign(backward.rbegin(), backward.rend());
            signal.insert(signal.end(), forward.begin(), forward.end());
            if (signal.size() < minSamples)
                continue;
            ++stats.traced;
            int period = 0;
            double variance = 0.0;
            if (findPeriod(signal, period, variance)) {
                periods.push_back(static_cast<float>(period));
                // A sine of amplitude A has variance A * A / 2, so this gives back A.
                amplitudes.push_back(static_cast<float>(std::sqrt(2.0 * variance)));
            }
        }
    if (stats.traced > 0)
        stats.periodicFraction =
            static_cast<float>(periods.size()) / static_cast<float>(stats.traced);
    stats.period = median(std::move(periods));
    stats.amplitude = median(std::move(amplitudes));
    return stats;
}

} // namespace velloran
