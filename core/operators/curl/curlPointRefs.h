#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

struct CurlCentreLine;
struct CurlJob;
struct CurlPlan;
struct CurlPointRef;

// Fills `refs` with the points strand i is curled through: its own points, plus, where they are
// too few a turn for the tolerance, points added evenly in every segment (helix, wave, coil) or
// at the kinks that would otherwise be cut off (zigzag), within maxSegments. Returns whether
// points were added.
bool curlPointRefs(const CurlJob& job, uint64_t i, const CurlPlan& plan, const CurlCentreLine& line,
                   std::vector<CurlPointRef>& refs);

} // namespace velloran
