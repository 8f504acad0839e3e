#pragma once

#include <memory>

namespace velloran {

class GuideHierarchy;
class ScalpMesh;

// A copy of the hierarchy (also when nothing moves) with every guide of two or more points
// carried from the second scalp's pose to the first's by the frames at its root, points and
// frame-up direction alike.
std::shared_ptr<GuideHierarchy> followHierarchyAlongScalp(const GuideHierarchy& hierarchy,
                                                          const ScalpMesh& first,
                                                          const ScalpMesh& second);

} // namespace velloran
