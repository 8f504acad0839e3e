#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <span>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;

// One marker on one scalp: its surface location (face -1 when it has none) and its position,
// which counts when the location is not valid for the scalp.
struct MarkerSide {
    StrandRoot location;
    Vec3f point;
};

// The same anatomical point on the old and on the new scalp. Pairs are matched by their place
// in a list.
struct MarkerPair {
    MarkerSide oldSide;
    MarkerSide newSide;
};

// The position of a side: the position at its location when that is valid for `scalp`, else its
// stored point.
Vec3f markerSidePoint(const MarkerSide& side, const ScalpMesh& scalp);

// A copy of `pairs` with every side resolved on its own scalp: an invalid location is replaced
// by that of the closest point to the stored point, then the point by the position at a valid
// location. Never throws.
std::vector<MarkerPair> markerPointPairs(const std::vector<MarkerPair>& pairs,
                                         const ScalpMesh& oldScalp, const ScalpMesh& newScalp);

// Throws std::invalid_argument naming the first two markers (1-based) of one side that lie
// within 1e-4 of the side's extent of each other; `side` is "old" or "new".
void checkMarkers(std::span<const Vec3f> points, const std::string& side);

// The pairs of a JSON text (an array of {"old": side, "new": side}, each side with "face", "u",
// "v" and/or "point"; a null u, v or coordinate, as written for a non-finite one, reads as 0);
// blank text gives none. Throws std::invalid_argument beginning
// "transfer markers: " for anything else; nothing partial is returned.
std::vector<MarkerPair> parseMarkerPairs(const std::string& text);

// The compact JSON text of `pairs`, keys sorted; a side's face, u and v only when face >= 0.
std::string markerPairsJson(const std::vector<MarkerPair>& pairs);

} // namespace velloran
