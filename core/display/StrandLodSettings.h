#pragma once

#include "strands/Vec3f.h"

#include <optional>
#include <string>

namespace velloran {

// The per-strand channel both level-of-detail owners group strands by.
inline constexpr char lodClumpAttribute[] = "clumpId";

// The eye of a view at rest and the unit direction it looks in.
struct LodEye {
    Vec3f position;
    Vec3f direction;

    friend bool operator==(const LodEye&, const LodEye&) = default;
};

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
    // With an eye, those segments are marked by each point's own depth from it instead of every
    // depth the groom can lie at, so a still frame draws fewer of them in both passes; without,
    // the marks hold while the view turns, as a moving view needs.
    std::optional<LodEye> stillEye = std::nullopt;

    friend bool operator==(const StrandLodSettings&, const StrandLodSettings&) = default;
};

} // namespace velloran
