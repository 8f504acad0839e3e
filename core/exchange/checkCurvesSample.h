#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velloran {

// The curve count and the number of points the vertex counts use, for one curves sample; more
// positions than the counts use are accepted. Throws AlembicError label + ": curve <i> has a
// negative vertex count" or label + ": the vertex counts add up to <sum> points but the sample
// holds <positions>".
std::pair<uint64_t, uint64_t> checkCurvesSample(const std::vector<Vec3f>& positions,
                                                const std::vector<int32_t>& vertexCounts,
                                                const std::string& label);

} // namespace velloran
