#pragma once

#include "reference/OrientationField.h"
#include "reference/RefImage.h"

#include <cstdint>

namespace velloran {

// What intensity profiles across the strands tell of a photo's hair; all 0 when nothing was
// measured. Contrasts are in log intensity.
struct StrandStats {
    int32_t profiles = 0;          // profiles of at least 40 samples
    float periodicFraction = 0.0f; // share of them with a clump period
    float clumpPeriod = 0.0f;      // median, pixels
    float clumpContrast = 0.0f;    // median deviation of the clump-scale band
    float strandContrast = 0.0f;   // median deviation of the strand-scale detail
    float clumpRegularity = 0.0f;  // median autocorrelation at the clump period
    float strandContinuity = 0.0f; // median agreement of the detail 6 pixels along the hair
};

// Profiles across the field's direction from a sparse grid of seeds on the matte (empty:
// everywhere), read from channel 0 of the photo stretched over the field.
StrandStats measureStrands(const RefImage& photo, const OrientationField& field,
                           const RefImage& matte);

} // namespace velloran
