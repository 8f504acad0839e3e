#pragma once

#include <memory>

namespace velloran {

class GuideHierarchy;
class ScalpMesh;
struct GuideSet;

// The guides carried from the second scalp's pose to the first's, each by the frames at the
// root of the hierarchy guide of its id; a guide whose id the hierarchy lacks stays. Returns the
// input pointer when nothing moved or the set is null.
std::shared_ptr<const GuideSet> followGuideSetByHierarchy(std::shared_ptr<const GuideSet> set,
                                                          const GuideHierarchy& hierarchy,
                                                          const ScalpMesh& first,
                                                          const ScalpMesh& second);

} // namespace velloran
