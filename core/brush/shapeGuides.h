#pragma once

#include "brush/brushTargets.h"
#include "brush/shapeGuide.h"

#include <cstddef>
#include <vector>

namespace velloran {

class GuideHierarchy;

// The shared, read-only context of one dab over many guides; the caller owns every member.
// Position k stands for targets[order[k]] and writes results[k].
struct ShapeGuidesJob {
    const std::vector<std::size_t>* order = nullptr;
    const GuideHierarchy* hierarchy = nullptr;
    const std::vector<BrushTarget>* targets = nullptr;
    const DabSphere* sphere = nullptr;
    const ScalpMesh* scalp = nullptr; // may be null
    const BrushParams* params = nullptr;
    Vec3f centre;
    Vec3f step;
    bool collide = false;                // keep reshaped points off the scalp
    GuideShapeResult* results = nullptr; // one default-constructed slot per position of order
};

// The dab on the guide at position k: shapeGuide, then with collide a points-only result kept
// off the scalp by the brush's collideOffset; moved into results[k].
void shapeGuideAt(const ShapeGuidesJob& job, std::size_t k);

// shapeGuideAt for every position of [begin, end): inline in order when the range fits one
// grain (0 counts as 1), else in chunks of the grain on the task pool.
void shapeGuides(std::size_t begin, std::size_t end, const ShapeGuidesJob& job, std::size_t grain);

} // namespace velloran
