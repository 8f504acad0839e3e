#pragma once

#include <memory>
#include <string>

namespace velloran {

struct GuideSet;
class GuideHierarchy;
class ScalpMesh;

// A new hierarchy of one root group (the name, "sculpt" when empty, in the set's colour when it
// has one) holding the set's guides with round tubes, each keeping its id so brushed guides find
// their fed twins. Derived on the scalp when one with triangles is given.
std::shared_ptr<GuideHierarchy>
sculptGuideHierarchy(const GuideSet& guides, const std::string& name, const ScalpMesh* scalp);

} // namespace velloran
