#pragma once

#include "reference/OrientationField.h"
#include "reference/RefImage.h"

#include <cstdint>

namespace velloran {

// How the detailed orientation waves around the smoothed one along the hair; all 0 when
// nothing was measured.
struct CurlStats {
    int32_t traced = 0;            // streamlines long enough to measure
    float periodicFraction = 0.0f; // share of those that showed a period
    float period = 0.0f;           // median period, pixels
    float amplitude = 0.0f;        // median wave amplitude, radians
};

// Walks up to 64 pixels each way along `smoothed` from a grid of seeds on the matte and
// finds the period of the angle between `smoothed` and `field` by autocorrelation. Both
// fields have the same size; the matte may be empty (hair everywhere).
CurlStats measureCurl(const OrientationField& field, const OrientationField& smoothed,
                      const RefImage& matte);

} // namespace velloran
