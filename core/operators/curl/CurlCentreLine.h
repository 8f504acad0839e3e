#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

// A smooth curve through points: cubic Hermite segments whose tangents come from the
// neighbouring chords (not normalised), each segment scaled by its chord length.
struct HermiteCurve {
    const Vec3f* points = nullptr;
    const float* lengths = nullptr;
    const Vec3f* tangents = nullptr;
};

// Segment j at t in [0, 1], and its derivative.
Vec3f hermitePoint(const HermiteCurve& curve, std::size_t j, float t);
Vec3f hermiteDerivative(const HermiteCurve& curve, std::size_t j, float t);
// The length of segment j over [0, t]: two-point Gauss-Legendre.
float hermiteLength(const HermiteCurve& curve, std::size_t j, float t);

// Chord directions (zero for a zero-length chord) and lengths of n points (n - 1 each), and
// their Bessel tangents (n): the chord for two points, else a blend of the neighbouring chords
// weighted by their lengths.
void besselTangents(const Vec3f* points, std::size_t n, Vec3f* directions, float* lengths,
                    Vec3f* tangents);

// The segment of a curve of `last` + 1 points that parameter x (in segments) falls in: its
// floor within 0 to last - 1, 0 for NaN.
inline std::size_t segmentIndex(float x, std::size_t last) {
    if (!(x >= 1.0f))
        return 0;
    const float limit = static_cast<float>(last - 1);
    return x >= limit ? last - 1 : static_cast<std::size_t>(x);
}

// One strand's centre line: its own points (not copied) with chords and tangents.
struct CurlCentreLine {
    const Vec3f* points = nullptr;
    uint64_t count = 0;
    std::vector<Vec3f> directions;
    std::vector<float> lengths;
    std::vector<Vec3f> tangents;

    HermiteCurve curve() const { return {points, lengths.data(), tangents.data()}; }
};

// Fills the line for n points, reusing its arrays.
void buildCentreLine(CurlCentreLine& line, const Vec3f* points, uint64_t n);

// The point at the normalised parameter u: the zero vector without points, the point itself
// for one, an input point exactly where u lands on one.
Vec3f centreLinePoint(const CurlCentreLine& line, float u);

} // namespace velloran
