#pragma once

#include "reference/OrientationField.h"
#include "reference/RefImage.h"

namespace velloran {

// Thin lines of a photo counted around and inside its cleaned hair matte; all 0 when the
// photo or the field is empty.
struct MatteCheck {
    float edgePixels = 0.0f;   // interior pixels on the border of the cleaned matte
    float strayPixels = 0.0f;  // line pixels in the ring outside it, reachable from the border
    float strayRatio = 0.0f;   // strayPixels / edgePixels
    float ridgeDensity = 0.0f; // line pixels inside the shrunken matte / its pixels
    float misaligned = 0.0f;   // inside line pixels more than 30 degrees off the field / all
    float contrast = 0.0f;     // |median gray inside - median gray of the ring|
};

// Channel 0 of the photo, the field, the matte and the region where hair may stand out
// (empty: everywhere) over the field's grid.
MatteCheck checkMatte(const RefImage& photo, const OrientationField& field, const RefImage& matte,
                      const RefImage& region);

} // namespace velloran
