#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

// A square filter: (2 radius + 1)^2 weights, row dy + radius, column dx + radius.
struct GaborKernel {
    int32_t radius = 0;
    std::vector<float> weights;
};

// The zero-mean even Gabor filter that answers strands running along (cos theta, sin theta)
// (x right, y down), scaled to answer 1 to unit stripes of the wavelength along them; radius
// ceil(1.8 wavelength).
GaborKernel gaborKernel(double theta, float wavelength);

} // namespace velloran
