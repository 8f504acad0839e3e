/*
 * Applies a dab and, under an active symmetry, its mirrored twin to guides, flow or parts. The
 * three entry points share one scheme: run the first dab while recording what it changed, ask
 * twinDab for the mirrored input, then run the second dab with that record as its skip set. The
 * record is fresh on each call, so a later dab of the stroke can change the same elements again,
 * while the caller's touched set accumulates over calls.
 */
#include "brush/symmetricDabs.h"

#include "brush/BrushToolSettings.h"
#include "brush/brushSymmetry.h"
#include "guides/FlowSet.h"
#include "guides/GuideHierarchy.h"
#include "guides/PartSet.h"

#include <optional>

namespace velloran {
namespace {

// Where the twin of a dab runs and what it weighs by; none when the brush mirrors nothing.
struct TwinDab {
    Vec3f centre;
    Vec3f step;
    // Left empty for a topology twin, which then weighs by the sphere alone.
    BrushWeightCallback weight;
    BrushReachCallback reach;
};

std::optional<TwinDab> twinDab(const ScalpMesh& scalp, const BrushParams& brush,
                               const Vec3f& centre, const Vec3f& step,
                               const BrushWeightCallback& weight, const BrushReachCallback& reach) {
    const Symmetry symmetry = brushSymmetry(brush, &scalp);
    if (!symmetry.isActive())
        return std::nullopt;
    // The step is mirrored together with the centre it starts from, because mirrorDirection takes
    // both.
    TwinDab twin{symmetry.mirrorPoint(centre), symmetry.mirrorDirection(centre, step), {}, {}};
    // Through the topology the twin is a sphere dab: a screen weight means nothing around the
    // mirrored centre. Across a plane the callbacks are seen through the mirror.
    if (!symmetry.hasMirror()) {
        // The wrapped callbacks need the plane's axis and centre to map a twin-side point back to
        // the side where the originals apply.
        twin.weight = mirroredWeight(weight, symmetry.axis, symmetry.center);
        twin.reach = mirroredReach(reach, symmetry.axis, symmetry.center);
    }
    return twin;
}

} // namespace

int64_t symmetricGuideDab(GuideHierarchy& guides, const ScalpMesh& scalp, const BrushParams& brush,
                          const GuideDabInput& dab, GuideDabCache* cache, TouchedSet* touched) {
    TouchedSet first;
    // Both runs add to the caller's touched set directly; first is filled here only to serve as
    // the second run's skip set.
    int64_t count = guideDab(guides, &scalp, brush, dab, cache, {touched, nullptr, &first});
    const auto twin = twinDab(scalp, brush, dab.centre, dab.step, dab.weight, dab.reach);
    if (!twin)
        return count;
    // The parallelWeight setting carries over, as the twin's callbacks wrap the ones it was given
    // for.
    GuideDabInput mirrored{twin->centre, twin->step, twin->weight, twin->reach, dab.parallelWeight};
    count += guideDab(guides, &scalp, brush, mirrored, cache, {touched, &first, nullptr});
    return count;
}

int64_t symmetricFlowDab(FlowSet& flow, const ScalpMesh& scalp, const BrushParams& brush,
                         const Vec3f& centre, const Vec3f& step, const BrushWeightCallback& weight,
                         FlowTouched* touched) {
    FlowTouched first;
    int64_t count = flowDab(flow, scalp, brush, centre, step, weight, nullptr, first);
    // This dab takes no reach callback, so an empty one is passed and the twin's reach goes
    // unused.
    if (const auto twin = twinDab(scalp, brush, centre, step, weight, {})) {
        // The second run records into its own set, so the skip set it reads does not change under
        // it.
        FlowTouched second;
        count +=
            flowDab(flow, scalp, brush, twin->centre, twin->step, twin->weight, &first, second);
        first.pins.merge(second.pins);
        first.sinks.merge(second.sinks);
    }
    // Null is allowed here: the recording above is still needed to keep the twin off the first
    // dab's changes.
    if (touched) {
        touched->pins.insert(first.pins.begin(), first.pins.end());
        touched->sinks.insert(first.sinks.begin(), first.sinks.end());
    }
    return count;
}

int64_t symmetricPartDab(PartSet& parts, const ScalpMesh& scalp, const BrushParams& brush,
                         const Vec3f& centre, const Vec3f& step, const BrushWeightCallback& weight,
                         PartTouched* touched) {
    PartTouched first;
    int64_t count = partDab(parts, scalp, brush, centre, step, weight, nullptr, &first);
    // Same order as the flow dab: the twin must run after the first dab has filled its record, and
    // the two are merged only afterwards.
    if (const auto twin = twinDab(scalp, brush, centre, step, weight, {})) {
        PartTouched second;
        count +=
            partDab(parts, scalp, brush, twin->centre, twin->step, twin->weight, &first, &second);
        first.points.merge(second.points);
        first.parts.merge(second.parts);
    }
    if (touched) {
        touched->points.insert(first.points.begin(), first.points.end());
        touched->parts.insert(first.parts.begin(), first.parts.end());
    }
    return count;
}

} // namespace velloran
