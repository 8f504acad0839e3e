/*
 * Sets up a temporary tracer from the caller's options and carves a hair shell with it. The views
 * are prepared and the tracer filled before the build, which reads both; the shell is returned by
 * value and outlives the tracer.
 */
#include "reference/buildReferenceShell.h"

#include "reference/ReferenceTracer.h"
#include "reference/buildHairShell.h"
#include "reference/prepareReferenceViews.h"
#include "reference/scalpDiagonal.h"

namespace velloran {

HairShell buildReferenceShell(const ScalpMesh& scalp, const std::vector<ReferenceView>& views,
                              const GuidesFromReferenceOptions& options, float maxLength) {
    const float S = scalpDiagonal(scalp);
    ReferenceTracer tracer;
    tracer.scalp = &scalp;
    tracer.options = options;
    tracer.views = prepareReferenceViews(scalp, views, options, S);
    tracer.scalpSize = S;
    tracer.maxLength = maxLength;
    tracer.step = maxLength / 80.0f;
    // For a scalp size of 0.5 the default is 0.002. The distance bound allows at least twice the
    // lift as margin.
    tracer.lift = options.lift > 0.0f ? options.lift : 0.004f * S;
    tracer.surfaceWeight = 0.15f;
    tracer.gravityWeight = 0.15f;
    // Counts the views passed in by the caller, so a single photo turns the bound on when the
    // option is negative.
    tracer.distanceBound = usesDistanceBound(options, views.size());
    tracer.symmetry = referenceTracerSymmetry(options.symmetry, options.mirrorOffset, scalp);
    HairShell shell;
    buildHairShell(shell, tracer);
    return shell;
}

} // namespace velloran
