#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "strands/Vec3f.h"

namespace velloran {

class GuideHierarchy;
class ViewProjection;
struct ToolView;

// Writes the pixel of a world point and tells whether it projects.
using GuideProjector = std::function<bool(const Vec3f&, std::array<float, 2>*)>;
// A closed polygon of screen points in drawing order.
using Lasso = std::vector<std::array<float, 2>>;

// The whole pixel of a point inside the clip volume, as floats; owns a copy of the view.
GuideProjector pixelProjector(const ViewProjection& view);

// Even-odd rule with half-open edges (y above the point's), so a point on an edge shared by two
// lassos falls in exactly one; false for an empty lasso.
bool pointInLasso(const std::array<float, 2>& point, const Lasso& lasso);

// The candidates with a projected point (only the root with rootsOnly) inside the lasso, in
// candidate order; nothing for fewer than 3 lasso points.
std::vector<uint64_t> guidesInLasso(const GuideHierarchy& guides,
                                    const std::vector<uint64_t>& candidates,
                                    const GuideProjector& projector, const Lasso& lasso,
                                    bool rootsOnly);

// A lasso of fewer than 3 points or within 3 pixels (L1) of its first point is a click: the
// one guide with a projected point strictly nearer than clickRadius (the first on ties).
// Otherwise the guides in the lasso; with a view and all points, candidates whose screen box
// misses the lasso's bounds by more than 2 pixels are dropped first.
std::vector<uint64_t> lassoSelect(const GuideHierarchy& guides,
                                  const std::vector<uint64_t>& candidates,
                                  const GuideProjector& projector, const Lasso& lasso,
                                  bool rootsOnly, float clickRadius, const ToolView* view);

} // namespace velloran
