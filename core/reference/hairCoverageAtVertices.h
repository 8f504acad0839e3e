#pragma once

#include <vector>

namespace velloran {

class ScalpMesh;
struct PreparedView;

// Per scalp vertex the share of hair the views show over it, weighted by how squarely each
// view faces it (views at a cosine below 0.35, occluded or off the grid do not count);
// vertices no view counts keep their value. Throws std::invalid_argument
// "hairCoverageAtVertices: one value per scalp vertex" for a wrong count.
void hairCoverageAtVertices(const ScalpMesh& scalp, const std::vector<PreparedView>& views,
                            std::vector<float>& coverage);

} // namespace velloran
