#pragma once

#include "strands/CardMesh.h"

#include <vector>

namespace velloran {
struct CardsSettings;
}

namespace velloran::detail {

// With segmentsByLength on: every card's rows become q + 1, q = segments x its spine's length /
// the 95th-percentile length, rounded (halves away from zero) into [minSegments, segments]
// (both at least 1, minSegments at most segments), and its rows are rebuilt. NaN lengths count
// as the longest.
void segmentCardsByLength(std::vector<CardMesh::Card>& cards, const CardsSettings& settings);

} // namespace velloran::detail
