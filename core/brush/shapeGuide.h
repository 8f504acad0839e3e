#pragma once

#include "guides/TubeSpec.h"
#include "strands/Vec3f.h"

#include <limits>
#include <optional>
#include <vector>

namespace velloran {

class ScalpMesh;
struct BrushParams;
struct DabSphere;
struct HierarchyGuide;

// What one dab does to one guide. Each mode writes one kind of output; a consumer takes erase,
// then the tube, then the value, then the point weights, then the points.
struct GuideShapeResult {
    std::vector<Vec3f> points; // the new points, root first; empty: unchanged
    bool tubeChanged = false;
    // Set only by the tube brushes: a default tube would cost three allocations per guide a dab
    // reaches, made on one thread and freed on another.
    std::optional<TubeSpec> tube;
    float value = std::numeric_limits<float>::quiet_NaN(); // NaN: nothing painted
    std::vector<float> pointWeights; // per-point blend weights of a pointwise paint
    bool erase = false;
};

// The dab's weight of a guide's points: the sphere's weight times the guide's target factor.
struct GuideDabWeight {
    const DabSphere* sphere = nullptr; // not owned
    float factor = 1.0f;

    float weightAt(const Vec3f& p) const;
};

// The largest point weight of the guide, 0 when none is positive.
float peakBrushWeight(const std::vector<Vec3f>& points, const GuideDabWeight& weight);

// One dab of the brush's mode on the guide, with `step` the stroke's displacement per dab
// (zero for a one-point stroke). Pure; degenerate input (fewer than 2 points, nothing in
// reach, a zero step where one is needed, an unknown mode) gives the default result.
GuideShapeResult shapeGuide(const HierarchyGuide& guide, const ScalpMesh* scalp,
                            const BrushParams& params, const GuideDabWeight& weight,
                            const Vec3f& centre, const Vec3f& step);

} // namespace velloran
