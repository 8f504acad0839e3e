#pragma once

#include "strands/CardMesh.h"

#include <cstdint>
#include <vector>

namespace velloran {

class ScalpMesh;
struct CardsSettings;
struct FeatherStrip;

// How wide a feather's card is at each of its 33 stations, and where its centre line lies beside
// the shaft (along the strip's sides; 0 for a down feather).
struct FeatherWidthProfile {
    float shaftOffset = 0.0f;
    std::vector<float> widths;
    float maxWidth = 0.0f;
};

// The card centred between the two vane edges, each half as wide as the farther edge plus one
// strand width, widened so that the margin (clamped to [0, 0.45]) stays clear each side, at
// least minWidth. Requires a valid strip.
FeatherWidthProfile featherWidthProfile(const FeatherStrip& strip, const CardsSettings& settings);

// The card of a feather: its 33 stations turned by `angle` (radians) about the shaft, its
// centre line beside the shaft by the profile's offset, featherSegments (1 to 256) quads along
// it; with `withSpine` folded along the shaft line, each half following its vane's fold. Lifted
// clear of the scalp and seated on it when there is one (null or without triangles: none).
// Requires a valid strip and a profile of 33 widths.
CardMesh::Card buildFeatherCard(const FeatherStrip& strip, const std::vector<uint64_t>& strands,
                                const FeatherWidthProfile& profile, float angle, bool withSpine,
                                const CardsSettings& settings, const ScalpMesh* scalp);

} // namespace velloran
