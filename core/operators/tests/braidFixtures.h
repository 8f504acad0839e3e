#pragma once

#include "guides/GuideSet.h"
#include "strands/StrandSet.h"

#include <memory>
#include <vector>

// Straight braids and strands for the Braid tests.
namespace velloran::braidtest {

// A straight guide of `points` points from `from` to `to` (one point: `from`).
Guide straightGuide(uint64_t id, Vec3f from, Vec3f to, std::size_t points);

// Guides made from the given ones, in order.
std::shared_ptr<const GuideSet> guideSet(const std::vector<Guide>& guides);

// One strand per root, rising straight up z, `length` long over `points` points; ids 100, 101...
std::shared_ptr<StrandSet> risingStrands(const std::vector<Vec3f>& roots, float length = 1.0f,
                                         std::size_t points = 9);

} // namespace velloran::braidtest
