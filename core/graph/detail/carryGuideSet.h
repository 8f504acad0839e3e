#pragma once

#include <functional>
#include <memory>

namespace velloran {
class ScalpMesh;
struct Guide;
struct GuideSet;
struct StrandRoot;
} // namespace velloran

namespace velloran::detail {

// The guides carried from the second scalp's pose to the first's by the frames at the root
// `rootOf` gives each (null: the guide stays). The input pointer when nothing moved or the set
// is null; a moved set is copied once.
std::shared_ptr<const GuideSet>
carryGuideSet(std::shared_ptr<const GuideSet> set, const ScalpMesh& first, const ScalpMesh& second,
              const std::function<const StrandRoot*(const Guide&)>& rootOf);

} // namespace velloran::detail
