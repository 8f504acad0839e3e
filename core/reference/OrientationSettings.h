#pragma once

#include <cstdint>

namespace velloran {

// The settings of a photo's orientation analysis; lengths are in wavelengths unless noted.
struct OrientationSettings {
    int32_t orientations = 32;  // filter orientations, at least 4 used
    float wavelength = 4.0f;    // filter wavelength in pixels of each scale level, > 0
    int32_t levels = 3;         // scale levels, each half the size of the one before; >= 1 used
    float fillThreshold = 0.2f; // strength below which a vector is filled from its neighbours
    bool fillWeak = true;
    float edgeFade = 1.0f;  // band along the matte and image border fading to 0; <= 0 off
    float smoothing = 1.5f; // sigma in pixels of the final smoothing of the vectors; <= 0 off
};

} // namespace velloran
