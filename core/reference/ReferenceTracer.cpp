#include "reference/ReferenceTracer.h"

#include "reference/sampleImage.h"

namespace velloran {

namespace {

bool seesHair(const PreparedView& view, const Vec3f& p) {
    float x = 0.0f, y = 0.0f, depth = 0.0f;
    return view.camera.project(p, x, y, &depth) && view.contains(x, y) &&
           !view.occluded(x, y, depth) && sampleImage(view.coreMatte, x, y, 0) >= 0.5f;
}

} // namespace

bool ReferenceTracer::hasHairAt(const Vec3f& p) const {
    const bool mirrored = symmetry.isActive();
    const Vec3f image = mirrored ? symmetry.mirrorPoint(p) : p;
    for (const PreparedView& view : views)
        if (seesHair(view, p) || (mirrored && seesHair(view, image)))
            return true;
    return false;
}

} // namespace velloran
