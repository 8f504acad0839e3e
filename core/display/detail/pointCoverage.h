#pragma once

#include "strands/Vec3f.h"

#include <cstddef>

namespace velloran {
struct LodEye;
struct ViewScale;
} // namespace velloran

namespace velloran::detail {

// The most and the fewest pixels each of n points of width widths[k] * widthScale covers under
// the view: view.maxScale(d) * width into hi[k] and view.minScale(d) * width into lo[k], d its
// distance from center. Four points at a time with the bits of those functions, point by
// point the level of detail's marking spent most of its time in their square root and
// divisions.
void pointCoverage(const ViewScale& view, const Vec3f& center, float widthScale,
                   const Vec3f* points, const float* widths, std::size_t n, float* hi, float* lo);

// The pixels each of n points covers from the eye of a still view with a focal length of
// focalPixels, from its depth along the eye's direction as the line shaders have it, widened by
// a thousandth either way into hi[k] and lo[k]; a point on or behind the eye's plane, or of a
// width that is not finite, may cover anything (+infinity and 0).
void pointCoverageFromEye(const LodEye& eye, float focalPixels, float widthScale,
                          const Vec3f* points, const float* widths, std::size_t n, float* hi,
                          float* lo);

} // namespace velloran::detail
