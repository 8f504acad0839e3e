/*
 * Gathers the settings a ReferenceTracer needs from the options, the scalp's size and the prepared
 * views. The maximum length comes first, because the short-hair test and the default step are both
 * derived from it. Options above 0 override the derived lift and step. The views are read
 * throughout and handed over to the tracer only at the end.
 */
#include "reference/makeReferenceTracer.h"

#include "mesh/ScalpMesh.h"
#include "reference/buildHairShell.h"
#include "reference/referenceMaxLength.h"
#include "reference/topologySymmetryUsable.h"

#include <algorithm>
#include <limits>

namespace velloran {

namespace {

// M / 80, raised so that no view sees a step shorter than 1.5 pixels at the scalp.
float tracingStep(const ScalpMesh& scalp, const std::vector<PreparedView>& views, float M) {
    // A length L at depth z covers focalPx * L / z pixels, so with focalPx 1000 and depth 50, 1.5
    // pixels are 0.075. The scalp's first point stands for the whole scalp, which therefore needs
    // at least one point when there are views.
    const float step = M / 80.0f;
    float floor = std::numeric_limits<float>::infinity();
    for (const PreparedView& view : views) {
        float x = 0.0f, y = 0.0f, depth = 0.0f;
        if (view.camera.project(scalp.points().front(), x, y, &depth))
            floor = std::min(floor, 1.5f * depth / static_cast<float>(view.camera.focalPx));
    }
    // When no view projects the point, the floor is still infinite and M / 80 is used alone.
    return floor < std::numeric_limits<float>::infinity() ? std::max(step, floor) : step;
}

// +1 for a collider whose normals point outward, -1 inward, 0 to skip it.
std::vector<float> colliderSigns(const GuidesFromReferenceOptions& options) {
    std::vector<float> signs;
    for (const auto& collider : options.colliders) {
        if (!collider || collider->points().empty()) {
            // A skipped collider still gets an entry, so that the signs keep the indices of
            // options.colliders.
            signs.push_back(0.0f);
            continue;
        }
        const auto& points = collider->points();
        Vec3f centre;
        for (const Vec3f& p : points)
            centre += p;
        centre = centre / static_cast<float>(points.size());
        float outward = 0.0f;
        // Normals that point away from the centroid add positive terms. Summing over all points
        // lets the bulk of the surface decide, even where a concave part points the other way.
        for (std::size_t i = 0; i < points.size(); ++i)
            outward += dot(points[i] - centre, collider->normals()[i]);
        signs.push_back(outward >= 0.0f ? 1.0f : -1.0f);
    }
    return signs;
}

} // namespace

ReferenceTracer makeReferenceTracer(const ScalpMesh& scalp, std::vector<PreparedView> views,
                                    const GuidesFromReferenceOptions& options, float scalpSize) {
    const float S = scalpSize;
    float edgeLength = 0.0f, hairLength = 0.0f;
    for (const PreparedView& view : views) {
        edgeLength = std::max(edgeLength, view.edgeLength);
        hairLength = std::max(hairLength, view.hairLength);
    }
    ReferenceTracer tracer;
    // Only the address is kept, so the scalp must outlive the tracer.
    tracer.scalp = &scalp;
    tracer.options = options;
    tracer.scalpSize = S;
    tracer.maxLength = referenceMaxLength(options, S, edgeLength, hairLength);
    // With S = 14 the limit is 2, so a maximum length of 1.5 counts as short: the surface weight
    // doubles and gravity falls to a fifth.
    const bool shortHair = S / 7.0f > tracer.maxLength;
    tracer.lift = options.lift > 0.0f ? options.lift : 0.004f * S;
    tracer.surfaceWeight = options.surfaceWeight * (shortHair ? 2.0f : 1.0f);
    tracer.gravityWeight = options.gravityWeight * (shortHair ? 0.2f : 1.0f);
    tracer.step = options.step > 0.0f ? options.step : tracingStep(scalp, views, tracer.maxLength);
    tracer.distanceBound = usesDistanceBound(options, views.size());
    tracer.colliderSigns = colliderSigns(options);
    if (options.symmetry == ReferenceSymmetry::automatic)
        tracer.options.symmetry =
            topologySymmetryUsable(scalp) ? ReferenceSymmetry::topology : ReferenceSymmetry::none;
    tracer.symmetry = referenceTracerSymmetry(tracer.options.symmetry, options.mirrorOffset, scalp);
    // Moving comes last, because the step and the distance bound above still read the views.
    tracer.views = std::move(views);
    return tracer;
}

} // namespace velloran
