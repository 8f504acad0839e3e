#pragma once

#include "reference/OrientationField.h"
#include "reference/PhotoAnnotations.h"
#include "reference/RefImage.h"
#include "reference/ReferenceCamera.h"

#include <memory>
#include <vector>

namespace velloran {

// One photo as the caller hands it to guide generation; coordinates in photo pixels.
struct ReferenceView {
    ReferenceCamera camera;
    RefImage image; // 3 channels
    RefImage mask;  // optional hair mask, 1 channel, 1 = hair; any size
    std::vector<MaskStroke> maskStrokes;
    std::shared_ptr<const OrientationField> field; // null: analyse the photo
    std::vector<FlowArrow> flowArrows;
    RefImage directionImage; // optional RGBA; alpha >= 0.5 marks painted pixels
};

} // namespace velloran
