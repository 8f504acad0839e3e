#pragma once

#include "strands/Vec3f.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace velloran {

// Sum of the segment lengths, accumulated front to back; 0 for fewer than two points.
float polylineLength(const Vec3f* points, std::size_t count);

// Fills out[0 .. count - 1) with the length of each segment, segment i from point i to i + 1:
// the bits of length(), the square roots taken four at a time. Nothing for fewer than 2 points.
void segmentLengths(const Vec3f* points, std::size_t count, float* out);

// Calls f(i, length) for each segment i in order, the lengths taken by segmentLengths in runs of
// 64 on the stack.
template <class F>
void forEachSegmentLength(const Vec3f* points, std::size_t count, F&& f) {
    constexpr std::size_t runLength = 64;
    float lengths[runLength];
    for (std::size_t first = 0; first + 1 < count; first += runLength) {
        const std::size_t run = std::min(runLength, count - 1 - first);
        segmentLengths(points + first, run + 1, lengths);
        for (std::size_t j = 0; j < run; ++j)
            f(first + j, lengths[j]);
    }
}

// Fills out[0 .. count) with the arc length from point 0 to each point; out[0] = 0.
// out must hold count floats; nothing is written for count 0.
void cumulativeArcLengths(const Vec3f* points, std::size_t count, float* out);

// Fills out[0 .. count) with arc-length parameters in [0, 1]. A polyline of zero length gets
// even parameters j / (count - 1), a single point 0. out must hold count floats.
void normalizedArcLengths(const Vec3f* points, std::size_t count, float* out);

// Writes outCount points evenly spaced by arc length along the first `fraction` (clamped to
// [0, 1]) of the polyline, walking the segments once. No input points give zero points; one
// input point or one output point gives copies of the first point. out holds outCount points.
void resamplePolylineInto(const Vec3f* points, std::size_t count, Vec3f* out, std::size_t outCount,
                          float fraction);

// resamplePolylineInto into a new vector of outCount points.
std::vector<Vec3f> resamplePolyline(const Vec3f* points, std::size_t count, std::size_t outCount,
                                    float fraction);

// outCount points evenly spaced along the centripetal Catmull-Rom curve through the points
// (densified with at least 8 segments per span); a plain resample for fewer than 3 points or
// fewer than 2 outputs.
std::vector<Vec3f> resamplePolylineSmooth(const Vec3f* points, std::size_t count,
                                          std::size_t outCount);

// The centripetal Catmull-Rom curve through the points with segmentsPerSpan samples per span,
// k * (count - 1) + 1 points passing through every input point; a copy of the input for fewer
// than 3 points or fewer than 2 segments per span.
std::vector<Vec3f> subdividePolyline(const Vec3f* points, std::size_t count, int segmentsPerSpan);

// Resamples the per-point values of the polyline (the first min(valueCount, count) points carry
// values) to outCount evenly spaced arc-length parameters, matching the points of a full
// resample. Uses a per-thread scratch array that only grows. out holds outCount floats.
void resampleValuesAlong(const Vec3f* points, std::size_t count, const float* values,
                         std::size_t valueCount, float* out, std::size_t outCount);

// Piecewise-linear value at x over ascending params; the end values outside the range (NaN
// gives the first), 0 for count 0.
float interpolateValueAt(const float* values, const float* params, std::size_t count, float x);

} // namespace velloran
