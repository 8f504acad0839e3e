#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

class GuideHierarchy;
struct Symmetry;

// Each id followed by its mirror partner (the guide of its group whose root is nearest the
// mirrored root), without zeros and repeats, first occurrence winning; the ids unchanged when
// the symmetry mirrors nothing.
std::vector<uint64_t> mirroredGuides(const GuideHierarchy& guides, const std::vector<uint64_t>& ids,
                                     const Symmetry& symmetry);

} // namespace velloran
