#pragma once

#include <array>
#include <cstdint>

namespace velloran {

// The look estimated from the photos: colour, pigment, white balance and style.
struct ReferenceLook {
    using Rgb = std::array<float, 3>;

    bool valid = false; // hair pixels were found
    int32_t samples = 0;
    Rgb color{0.0f, 0.0f, 0.0f}; // visible hair colour, linear RGB
    Rgb hairColor{0.0f, 0.0f, 0.0f};
    float melanin = 0.0f;
    float redness = 0.0f;
    float fitError = 0.0f; // root-mean-square error of the pigment fit in log colour
    float contrast = 0.0f; // luminance deviation over mean
    Rgb rootColor{0.0f, 0.0f, 0.0f};
    Rgb endColor{0.0f, 0.0f, 0.0f};
    Rgb gains{1.0f, 1.0f, 1.0f}; // white balance times exposure
    float exposure = 1.0f;

    bool curly = false;
    float curlFraction = 0.0f;
    float curlAngle = 0.0f; // degrees
    float curlFrequency = 0.0f;
    float curlAmplitude = 0.0f;

    bool clumped = false;
    float clumpPeriod = 0.0f;
    float clumpContrast = 0.0f;
    float clumpRegularity = 0.0f;
    float clumpSizeEstimate = 0.0f;
    float clumpAmountEstimate = 0.0f; // 0.1 to 1

    float strayRatio = 0.0f;
    float misaligned = 0.0f;
    float strayAmount = 0.0f;      // 0 to 0.3
    float misalignedAmount = 0.0f; // 0 to 0.6
    float strandContrast = 0.0f;
    float strandContinuity = 0.0f;

    float tipStrength = 0.0f;
    Rgb tipColor{0.55f, 0.42f, 0.28f}; // in the colour space of hairColor
    float coverage = 0.0f;             // mean hair coverage of the scalp vertices
};

} // namespace velloran
