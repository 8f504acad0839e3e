#include "reference/gaborKernel.h"

#include <cmath>
#include <numbers>

namespace velloran {

GaborKernel gaborKernel(double theta, float wavelength) {
    const float sigmaAcross = 0.45f * wavelength;
    const float sigmaAlong = 0.6f * wavelength;
    GaborKernel kernel;
    kernel.radius = static_cast<int32_t>(std::ceil(3.0f * sigmaAlong));
    const int32_t r = kernel.radius;
    const std::size_t side = static_cast<std::size_t>(2 * r + 1);
    kernel.weights.resize(side * side);
    std::vector<float> envelope(side * side), carrier(side * side);
    const float c = static_cast<float>(std::cos(theta));
    const float s = static_cast<float>(std::sin(theta));
    double carrierSum = 0.0, envelopeSum = 0.0;
    for (int32_t dy = -r; dy <= r; ++dy)
        for (int32_t dx = -r; dx <= r; ++dx) {
            const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
            const float u = fy * c - fx * s;
            const float w = fx * c + fy * s;
            const float e = std::exp(
                -0.5f * (u * u / (sigmaAcross * sigmaAcross) + w * w / (sigmaAlong * sigmaAlong)));
            const std::size_t i =
                static_cast<std::size_t>(dy + r) * side + static_cast<std::size_t>(dx + r);
            carrier[i] = std::cos(2.0f * std::numbers::pi_v<float> * u / wavelength);
            const float k = carrier[i] * e;
            kernel.weights[i] = k;
            envelope[i] = e;
            carrierSum += k;
            envelopeSum += e;
        }
    // The carrier loses its mean so flat areas answer 0.
    const double meanRatio = carrierSum / envelopeSum;
    double matched = 0.0;
    for (std::size_t i = 0; i < kernel.weights.size(); ++i) {
        kernel.weights[i] = static_cast<float>(kernel.weights[i] - meanRatio * envelope[i]);
        matched += static_cast<double>(kernel.weights[i]) * carrier[i];
    }
    // Unit answer to the kernel's own stripes. Dividing by the sum of |weight| instead favours
    // the axes: at wavelength 4 an axis-aligned carrier samples exact zeros, its sum is 20 %
    // smaller, and stripes at 170 degrees peaked at 177.
    for (float& weight : kernel.weights)
        weight = static_cast<float>(weight / matched);
    return kernel;
}

} // namespace velloran
