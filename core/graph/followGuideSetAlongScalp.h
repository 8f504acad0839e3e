#pragma once

#include <memory>

namespace velloran {

class ScalpMesh;
struct GuideSet;

// The guides carried rigidly from the second scalp's pose to the first's, each by the frames at
// its own root (the frames' edge chosen on the first scalp). Guides with no valid frames stay.
// Returns the input pointer when no guide moved or the set is null; a moved set is copied once.
std::shared_ptr<const GuideSet> followGuideSetAlongScalp(std::shared_ptr<const GuideSet> set,
                                                         const ScalpMesh& first,
                                                         const ScalpMesh& second);

} // namespace velloran
