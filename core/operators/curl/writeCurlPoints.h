#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

struct CurlJob;
struct CurlPlan;
struct CurlPointRef;
struct CurlCentreLine;
struct Vec3f;

// Writes strand i's curled points, one per ref, into `out`: the root as it is, every further
// point moved off the strand's own centre line by the plan's curl at its place.
void writeCurlPoints(const CurlJob& job, uint64_t i, const CurlPlan& plan,
                     const CurlCentreLine& line, const std::vector<CurlPointRef>& refs, Vec3f* out);

// The radius ease: 0 at the root, full after the first quarter turn or the first quarter of
// the strand, whichever comes first.
float curlEaseIn(float u, float frequency, float weightedLength);

// How much a curl's radius r narrows where the weight stretches it by s, its turns running at
// k a unit of length: 1 unstretched, 0 where it is pulled straight.
float stretchNarrowing(float r, float s, float k);

} // namespace velloran
