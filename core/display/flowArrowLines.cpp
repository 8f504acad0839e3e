/*
 * Draws a flow field as polylines just off the scalp. The box of the scalp points sets the lift
 * and arrow lengths once, and these pass to the drawing steps. Pins come first, grouped by line
 * and cut into runs that become lone or smoothed arrows; then each sink gets a circle and
 * streamlines walked through its influence, both in one basis across its normal. These go into one
 * geometry, the field ticks into another.
 */
#include "display/flowArrowLines.h"

#include "display/DisplayGeometry.h"
#include "display/addArrowLines.h"
#include "display/detail/flowFieldTicks.h"
#include "display/liftOntoScalp.h"
#include "display/lineOrderLess.h"
#include "guides/FlowField.h"
#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"
#include "strands/StrandFrames.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

namespace velloran {

namespace {

// The sizes of one flow drawing, from the diagonal of the scalp points' box.
struct FlowDrawingSizes {
    float lift = 0.0f;  // off the surface
    float arrow = 0.0f; // a pin arrow's length
    float tick = 0.0f;  // a field tick's length
};

// points must not be empty, as points[0] starts the box. A diagonal of 10 gives lift 0.02, arrow
// 0.3 and tick 0.12.
FlowDrawingSizes flowDrawingSizes(const std::vector<Vec3f>& points) {
    Vec3f lo = points[0];
    Vec3f hi = points[0];
    for (const Vec3f& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const float diagonal = length(hi - lo);
    return {0.002f * diagonal, 0.03f * diagonal, 0.012f * diagonal};
}

// A pin lifted from its own position along its closest point's unit normal (zero without one).
struct LiftedPin {
    Vec3f point;
    Vec3f normal;
};

LiftedPin liftPin(const FlowField& flow, const ScalpMesh& scalp, float lift, std::size_t pin) {
    const Vec3f& position = flow.pinPositions()[pin];
    Vec3f normal;
    // Only the normal is used: the returned point is dropped, so the pin keeps its own position
    // instead of moving to the surface.
    liftOntoScalp(scalp, lift, position, &normal);
    return {position + normal * lift, normal};
}

// The pin's position goes to addArrowLines unlifted, with the lift as its own argument, so liftPin
// is not used here.
void addLonePinArrow(const FlowField& flow, const ScalpMesh& scalp, const FlowDrawingSizes& sizes,
                     std::size_t pin, DisplayGeometry& arrows) {
    Vec3f normal;
    liftOntoScalp(scalp, sizes.lift, flow.pinPositions()[pin], &normal);
    addArrowLines(arrows, flow.pinPositions()[pin], flow.pinDirections()[pin], normal, sizes.arrow,
                  true, sizes.lift);
}

// One run of consecutive order numbers: a smoothed line through the lifted pins, extended past
// the last one along its direction, with a head there.
void addPinRun(const FlowField& flow, const ScalpMesh& scalp, const FlowDrawingSizes& sizes,
               const std::size_t* run, std::size_t count, DisplayGeometry& arrows) {
    if (count == 1) {
        addLonePinArrow(flow, scalp, sizes, run[0], arrows);
        return;
    }
    std::vector<Vec3f> points;
    points.reserve(count + 1);
    Vec3f normal;
    // After the loop normal is the last pin's, which the head at the end of the run needs.
    for (std::size_t k = 0; k < count; ++k) {
        const LiftedPin lifted = liftPin(flow, scalp, sizes.lift, run[k]);
        points.push_back(lifted.point);
        normal = lifted.normal;
    }
    const Vec3f& d = flow.pinDirections()[run[count - 1]];
    const Vec3f end = points.back() + d * (0.6f * sizes.arrow);
    points.push_back(end);
    const std::vector<Vec3f> smooth = subdividePolyline(points.data(), points.size(), 6);
    arrows.addPolyline(smooth.data(), smooth.size());
    addArrowHead(arrows, end, d, normal, 0.35f * sizes.arrow, 0.3f * sizes.arrow);
}

// Each line's pins (ascending line id) by order number, cut where a number is not the previous
// one plus 1. The numbers are user data: compared in 64 bits, so the largest one ends its run.
void addPinLines(const FlowField& flow, const ScalpMesh& scalp, const FlowDrawingSizes& sizes,
                 DisplayGeometry& arrows) {
    const std::vector<int32_t>& lines = flow.pinLines();
    const std::vector<int32_t>& seqs = flow.pinSeqs();
    std::map<int32_t, std::vector<std::size_t>> byLine;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A pin with a negative line id belongs to no line and is drawn at once.
        if (lines[i] < 0)
            addLonePinArrow(flow, scalp, sizes, i, arrows);
        else
            byLine[lines[i]].push_back(i);
    }
    for (auto& [line, pins] : byLine) {
        std::stable_sort(pins.begin(), pins.end(),
                         [&](std::size_t a, std::size_t b) { return lineOrderLess(flow, a, b); });
        std::size_t first = 0;
        // k runs one past the last pin so that the final run is drawn too. Numbers 1, 2, 3, 5, 5
        // give runs of 3, 1 and 1 pins, as a repeated number also cuts.
        for (std::size_t k = 1; k <= pins.size(); ++k) {
            if (k < pins.size() && int64_t{seqs[pins[k]]} == int64_t{seqs[pins[k - 1]]} + 1)
                continue;
            addPinRun(flow, scalp, sizes, pins.data() + first, k - first, arrows);
            first = k;
        }
    }
}

void addSinkCircle(const ScalpMesh& scalp, float lift, const Vec3f& centre, float radius,
                   const Vec3f& t1, const Vec3f& t2, DisplayGeometry& arrows) {
    constexpr int segments = 48;
    Vec3f circle[segments + 1];
    // The 49th point is at the full turn and closes the circle. Each point is lifted by itself, so
    // the circle follows a curved scalp.
    for (int j = 0; j <= segments; ++j) {
        const float a = static_cast<float>(j) * 2.0f * std::numbers::pi_v<float> / segments;
        circle[j] =
            liftOntoScalp(scalp, lift, centre + radius * (std::cos(a) * t1 + std::sin(a) * t2));
    }
    arrows.addPolyline(circle, segments + 1);
}

// Six streamlines walked from 0.2 R through the sink's own influence, each drawn lifted with a
// head at its end.
void addSinkStreamlines(const FlowField& flow, const ScalpMesh& scalp, float lift, std::size_t sink,
                        const Vec3f& t1, const Vec3f& t2, DisplayGeometry& arrows) {
    // A step is 0.06 R times the influence, so with unit influence 24 steps walk at most about
    // 1.44 R.
    constexpr int maxSteps = 24;
    const Vec3f& centre = flow.sinkPositions()[sink];
    const float radius = flow.sinkRadii()[sink];
    const bool stopsAtRim = flow.sinkAngles()[sink] < 1.6f;
    std::vector<Vec3f> line;
    for (int k = 0; k < 6; ++k) {
        const float a = static_cast<float>(k) * 2.0f * std::numbers::pi_v<float> / 6.0f;
        Vec3f p = centre + 0.2f * radius * (std::cos(a) * t1 + std::sin(a) * t2);
        Vec3f normal = flow.sinkNormals()[sink];
        line.assign(1, liftOntoScalp(scalp, lift, p, &normal));
        Vec3f v;
        for (int step = 0; step < maxSteps; ++step) {
            float weight = 0.0f;
            const Vec3f next = flow.sinkInfluence(sink, p, normal, weight);
            // Breaking before v is set keeps the last step's direction for the head. A break at
            // the first step leaves a single point, and the line is skipped below.
            if (weight <= 0.05f || length(next) < 0.5f)
                break;
            v = next;
            p = p + v * (0.06f * radius);
            const Vec3f q = liftOntoScalp(scalp, lift, p, &normal);
            // Takes the lift off again so that the walk goes on from the surface; otherwise the
            // lift would add up with each step.
            p = q - normal * lift;
            line.push_back(q);
            // Walking straight out over a flat scalp with unit influence, 0.2 R plus 11 steps of
            // 0.06 R is 0.86 R, where the line ends.
            if (stopsAtRim && length(p - centre) > 0.85f * radius)
                break;
        }
        if (line.size() < 2)
            continue;
        arrows.addPolyline(line.data(), line.size());
        addArrowHead(arrows, line.back(), v, normal, 0.1f * radius, 0.06f * radius);
    }
}

} // namespace

void flowArrowLines(const FlowField& flow, const ScalpMesh& scalp, DisplayGeometry& arrows,
                    DisplayGeometry& field) {
    // flowDrawingSizes reads the first point, so an empty scalp must leave before it.
    if (scalp.points().empty())
        return;
    const FlowDrawingSizes sizes = flowDrawingSizes(scalp.points());
    addPinLines(flow, scalp, sizes, arrows);
    for (std::size_t s = 0; s < flow.sinkPositions().size(); ++s) {
        const Vec3f& n = flow.sinkNormals()[s];
        const Vec3f t1 = normalized(anyPerpendicular(n));
        const Vec3f t2 = cross(n, t1);
        addSinkCircle(scalp, sizes.lift, flow.sinkPositions()[s], flow.sinkRadii()[s], t1, t2,
                      arrows);
        addSinkStreamlines(flow, scalp, sizes.lift, s, t1, t2, arrows);
    }
    detail::addFlowFieldTicks(flow, scalp, sizes.lift, sizes.tick, field);
}

} // namespace velloran
