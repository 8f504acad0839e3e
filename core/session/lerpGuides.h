#pragma once

#include <memory>

namespace velloran {

struct GuideSet;

// The guides between a and b at x: a itself when either is null or their counts differ; else a
// copy of a whose guides of b's point count (and "wetness" of equal, non-zero length) are
// blended. Ids are not compared.
std::shared_ptr<const GuideSet> lerpGuides(const std::shared_ptr<const GuideSet>& a,
                                           const std::shared_ptr<const GuideSet>& b, float x);

} // namespace velloran
