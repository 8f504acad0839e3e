#pragma once

#include <string>

namespace velloran {

// The per-strand channel both level-of-detail owners group strands by.
inline constexpr char lodClumpAttribute[] = "clumpId";

// What an owner asks of StrandLod::update; values outside their ranges act as noted.
struct StrandLodSettings {
    // Stored only: grouping uses the name given to StrandLod::setSource.
    std::string clumpAttribute = lodClumpAttribute;
    // The target coverage of one drawn strand is 2 x lodError limited to [0.02, 0.9].
    float lodError = 0.175f;
    // Factor on every strand width; not above 0 acts as 1.
    float widthScale = 1.0f;
    // The share of the full render's strands the source holds; outside (0, 1) acts as 1.
    float densityFraction = 1.0f;
    // Clumps narrower than 0.75 pixel are drawn as clump lines.
    bool replaceThinClumps = true;
    // Segments of level-0 strands that may be 0.1 to 1 pixel wide get a range of their own.
    bool splitThinSegments = true;

    friend bool operator==(const StrandLodSettings&, const StrandLodSettings&) = default;
};

} // namespace velloran
