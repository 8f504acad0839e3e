#pragma once

#include <memory>

namespace velloran {

class StrandSet;
struct GuideSet;

// A copy whose every root is on no triangle, so the curves stay where they are and follow no
// scalp; points, widths and channels are shared. A set without strands comes back as it is.
std::shared_ptr<const StrandSet> unrootStrands(const std::shared_ptr<const StrandSet>& strands);

// A copy whose every guide's root is on no triangle; null stays null.
std::shared_ptr<const GuideSet> unrootGuides(const std::shared_ptr<const GuideSet>& guides);

} // namespace velloran
