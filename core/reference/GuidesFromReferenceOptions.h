#pragma once

#include "reference/OrientationSettings.h"
#include "reference/ReferenceSymmetry.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class ScalpMesh;

// The settings of guide generation from photos. Lengths are scene units unless noted.
struct GuidesFromReferenceOptions {
    int32_t guideCount = 300;      // roots scattered when `roots` is empty
    std::vector<StrandRoot> roots; // explicit roots
    float maxLength = 0.0f;        // > 0 the limit; 0 estimated; < 0 times the edge length
    float minLength = 0.0f;        // <= 0: 3 steps
    float lengthKeep = 0.86f;      // share kept by a trace stopped on length
    float step = 0.0f;             // tracing step; <= 0 derived
    int32_t pointsPerGuide = 16;
    float lift = 0.0f; // <= 0: 0.004 x scalp size
    ReferenceSymmetry symmetry = ReferenceSymmetry::automatic;
    float mirrorOffset = 0.0f;  // the mirror plane on x for symmetry x
    int32_t maxImageSize = 768; // largest working-grid side
    bool cropToScalp = true;
    int32_t cropSize = 512;   // working size of large crops
    int32_t refineMatte = -1; // > 0 always, < 0 only without a mask, 0 never
    OrientationSettings analysis;
    std::vector<std::shared_ptr<const ScalpMesh>> colliders;
    int32_t shellResolution = 96;
    int32_t distanceBound = -1;
    float reachScale = 1.0f;
    float surfaceWeight = 0.15f;
    float straightness = 0.1f;
    float gravityWeight = 0.15f;
    float viewWeight = 1.0f;
    float upWeight = 1.0f; // the droop preference when choosing a trace's sense
    float arrowSpread = 0.08f;
    float arrowTensorSpread = 0.025f;
    float arrowWeight = 3.0f; // flow-arrow agreement when choosing a trace's sense
    int32_t smoothCurls = -1; // > 0 always, < 0 when the photos show curls, 0 never
    Vec3f up{0.0f, 1.0f, 0.0f};
    uint64_t seed = 1;        // root scattering
    bool keepViews = false;   // return each view's field, matte and crop
    int32_t whiteBalance = 3; // 1 grey world, 2 and 3 brightest hair (3 also blue cast), else none
    float colorPercentile = 0.65f;
    bool normalizeExposure = true;
};

} // namespace velloran
