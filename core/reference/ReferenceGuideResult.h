#pragma once

#include "reference/OrientationField.h"
#include "reference/PreparedView.h"
#include "reference/RefImage.h"
#include "reference/ReferenceLook.h"
#include "reference/ReferenceSymmetry.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

// One guide grown from the photos.
struct ReferenceGuide {
    std::vector<Vec3f> points; // root first
    StrandRoot root;
    int32_t mirrorOf = -1;   // the index of the guide it mirrors; -1 for a traced guide
    float confidence = 0.0f; // the trace's mean confidence
    std::string stop;        // why the trace ended
};

// What guidesFromReference grew, with its counts and estimates.
struct ReferenceGuideResult {
    std::vector<ReferenceGuide> guides; // in root order, each mirror right after its source
    ReferenceSymmetry symmetry = ReferenceSymmetry::none; // as applied, never auto
    int32_t roots = 0;                                    // after the symmetric selection
    int32_t notSeen = 0;
    int32_t noHair = 0;
    int32_t tooShort = 0;
    float step = 0.0f;
    float maxLength = 0.0f;
    float lift = 0.0f;
    float shellFill = 0.0f;
    float edgeLength = 0.0f;
    float hairLength = 0.0f;
    ReferenceLook look;
    std::vector<float> vertexCoverage;        // per scalp vertex, -1 where no view faces it
    std::vector<OrientationField> viewFields; // with keepViews
    std::vector<RefImage> viewMattes;
    std::vector<CropRect> viewCrops;
    double seconds = 0.0;
};

} // namespace velloran
