#pragma once

namespace velloran::app {

// How the viewport widens the strands' lines to cover their pixels: on or off, the width scale,
// and the share of the groom's strands the drawn ones stand for.
struct StrandCoverage {
    bool widthCoverage = true;
    float widthScale = 1.0f;
    float densityFraction = 1.0f;
    friend bool operator==(const StrandCoverage&, const StrandCoverage&) = default;
};

} // namespace velloran::app
