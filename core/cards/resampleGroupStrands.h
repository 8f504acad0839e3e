#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

class StrandSet;

// Every strand of the group resampled evenly by arc length to `count` points over its whole
// length, strand after strand in group order, into out (resized to group size x count).
void resampleGroupStrands(const StrandSet& strands, const std::vector<uint64_t>& group,
                          std::size_t count, std::vector<Vec3f>& out);

} // namespace velloran
