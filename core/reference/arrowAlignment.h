#pragma once

#include "reference/PreparedView.h"
#include "strands/Vec3f.h"

#include <vector>

namespace velloran {

// How well the polyline's first (up to 6) segments run with the directed flow arrows of the
// views, as seen in each: the confidence-weighted mean cosine, positive along the arrows,
// negative against them, 0 where no arrow speaks.
float arrowAlignment(const std::vector<PreparedView>& views, const std::vector<Vec3f>& points);

} // namespace velloran
