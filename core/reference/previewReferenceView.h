#pragma once

#include "reference/GuidesFromReferenceOptions.h"
#include "reference/PreparedView.h"
#include "reference/RefImage.h"
#include "reference/ReferenceView.h"

#include <array>
#include <vector>

namespace velloran {

class ScalpMesh;

// What guide generation sees in one photo: its hair matte on the working grid, the photo
// rectangle the grid covers, and short lines along the field, photo pixels.
struct ReferenceViewPreview {
    RefImage matte;
    CropRect crop;
    std::vector<std::array<float, 4>> segments; // x0, y0, x1, y1
};

// The view prepared as guidesFromReference would, with a segment every `spacing` photo pixels
// (0 or less: max(4, the crop's larger side / 48)) where the matte holds hair and the field is
// at least 0.08 strong. Throws std::invalid_argument "previewReferenceView: the scalp has no
// triangles" and the view preparation's messages.
ReferenceViewPreview previewReferenceView(const ScalpMesh& scalp, const ReferenceView& view,
                                          const GuidesFromReferenceOptions& options, float spacing);

} // namespace velloran
