#pragma once

#include "reference/GuidesFromReferenceOptions.h"
#include "reference/PreparedView.h"
#include "reference/ReferenceView.h"

#include <vector>

namespace velloran {

class ScalpMesh;

// Each view prepared for tracing, in order: cropped to the scalp, on a working grid, with
// scalp and collider depth, hair matte, orientation field with the flow arrows merged, smoothed
// field, curl statistics and length estimates. scalpSize is scalpDiagonal of the scalp. Throws
// std::invalid_argument "guidesFromReference: a view has no image, mask or field" and
// "guidesFromReference: a view without a field needs an image".
std::vector<PreparedView> prepareReferenceViews(const ScalpMesh& scalp,
                                                const std::vector<ReferenceView>& views,
                                                const GuidesFromReferenceOptions& options,
                                                float scalpSize);

} // namespace velloran
