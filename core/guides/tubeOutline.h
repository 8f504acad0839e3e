#pragma once

#include "guides/ProfilePoint.h"

#include <cstdint>
#include <vector>

namespace velloran {

struct TubeProfile;

// Samples per control edge of a dense outline: 512 / n (n = 0 counts as 1) clamped to 4..16,
// so at most 64 control points never give more than 512 samples.
uint64_t tubeSamplesPerEdge(uint64_t n);

// m points per edge of the closed control outline, starting at points[0]: straight edges, or
// centripetal Catmull-Rom segments stepping evenly in the curve parameter when smooth.
std::vector<ProfilePoint> resampleTubeOutline(const std::vector<ProfilePoint>& points, bool smooth,
                                              uint64_t m);

// resampleTubeOutline with tubeSamplesPerEdge for 3 or more points; a copy of fewer.
std::vector<ProfilePoint> denseTubeOutline(const std::vector<ProfilePoint>& points, bool smooth);

// count points evenly spaced by length along the closed polyline, the first at its point 0.
// Empty for an empty polyline.
std::vector<ProfilePoint> evenTubeOutline(const std::vector<ProfilePoint>& points, uint64_t count);

// Each axis moved and scaled on its own so the points' box becomes [-1, 1] (an extent below
// 1e-6 counts as 1e-6).
void fitOutlineToSquare(std::vector<ProfilePoint>& points);

// The distance from (x, y) to the closed outline, positive inside and negative outside by the
// even-odd rule; -infinity for no points.
float outlineSignedDistance(const std::vector<ProfilePoint>& points, float x, float y);

// Twice the signed area of the closed outline: positive counter-clockwise, 0 below 2 points.
float outlineArea2(const std::vector<ProfilePoint>& points);

// Whether segment ab meets segment cd, touching included.
bool segmentsIntersect(const ProfilePoint& a, const ProfilePoint& b, const ProfilePoint& c,
                       const ProfilePoint& d);

// Whether the closed outline has at least 3 points and no two non-neighbouring edges meet.
bool outlineIsSimple(const std::vector<ProfilePoint>& points);

// Sets the profile's pole to the interior point farthest from its outline, searched on a
// 97 x 97 grid over [-1, 1]² and refined on a finer grid around the best, and its inradius to
// that distance (at least 0.001).
void findTubePole(TubeProfile& profile);

} // namespace velloran
