#pragma once

#include "reference/MarkerPairs.h"
#include "reference/PhotoPoint.h"

#include <vector>

namespace velloran {

// A line drawn along the hair on a photo, first point to last.
struct FlowArrow {
    std::vector<PhotoPoint> points;
    // The hair runs from the first point towards the last; false when only the line counts.
    bool directed = true;

    friend bool operator==(const FlowArrow&, const FlowArrow&) = default;
};

// A stroke painted over a photo to mark hair or backdrop.
struct MaskStroke {
    std::vector<PhotoPoint> points; // the stroke's centre line
    float radius = 8.0f;            // photo pixels
    bool include = true;            // true paints hair, false backdrop

    friend bool operator==(const MaskStroke&, const MaskStroke&) = default;
};

// The hints placed on one photo.
struct PhotoAnnotations {
    // Side 0 photo landmarks (photoPoint), side 1 points on the mesh, paired by index; no twins.
    MarkerPairs landmarks;
    std::vector<FlowArrow> flowArrows;   // in the order added
    std::vector<MaskStroke> maskStrokes; // in the order painted

    friend bool operator==(const PhotoAnnotations&, const PhotoAnnotations&) = default;
};

} // namespace velloran
