/*
 * Applies one brush dab to flow pins and sinks. Positions and weights are taken once, before any
 * edit, so the modes work from the state at the start of the dab even while they change the flow.
 * An element off the scalp or skipped gets weight 0, and the modes edit none of that weight except
 * line pins that comb realigns. Pin edits go through the flowPins helpers, which may refuse, and a
 * change is recorded only when they succeed. Erase works apart from this: it shortens the lists
 * and leaves touched alone.
 */
#include "brush/flowDab.h"

#include "brush/BrushToolSettings.h"
#include "brush/flowPins.h"
#include "guides/FlowSet.h"
#include "mesh/PointIndex.h"
#include "mesh/ScalpMesh.h"
#include "mesh/noDistanceLimit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velloran {
namespace {

constexpr float degreesPerRadian = 57.29578f;

// Where each pin or sink is and what the dab weighs it; weight 0 off the scalp or skipped.
struct Weighed {
    std::vector<Vec3f> at;
    std::vector<float> weight;
    std::vector<bool> valid;
};

template <class Element>
Weighed weigh(const std::vector<Element>& elements, const ScalpMesh& scalp,
              const BrushParams& brush, const Vec3f& centre, const BrushWeightCallback& callback,
              const std::set<uint64_t>* skip) {
    Weighed w;
    w.at.assign(elements.size(), Vec3f{});
    w.weight.assign(elements.size(), 0.0f);
    w.valid.assign(elements.size(), false);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!scalp.isValidRoot(elements[i].location))
            continue;
        // Set before the skip test: a skipped pin is not weighed, but its position still serves as
        // a neighbour in smooth and as a line end in straighten.
        w.valid[i] = true;
        w.at[i] = scalp.positionAt(elements[i].location);
        if (skip && skip->count(i))
            continue;
        w.weight[i] = falloffWeightAt(w.at[i], centre, brush.worldRadius, brush.falloff, callback);
    }
    return w;
}

// Shared state of one dab. The references are borrowed from the arguments of flowDab, so it must
// not outlive that call. It is filled by position there, so the order of the fields matters.
struct FlowDabContext {
    FlowSet& flow;
    const ScalpMesh& scalp;
    const Vec3f& centre;
    const Vec3f& step;
    float h; // strength as is
    Weighed pins, sinks;
    FlowTouched& touched;
    int64_t count = 0;

    // For blends that have no reverse: a negative strength gives 0 and the blend does nothing. The
    // signed j11 serves modes that run backwards instead.
    float i01() const { return std::clamp(h, 0.0f, 1.0f); }
    float j11() const { return std::clamp(h, -1.0f, 1.0f); }
    void recordPin(std::size_t i) {
        touched.pins.insert(i);
        ++count;
    }
    void recordSink(std::size_t i) {
        touched.sinks.insert(i);
        ++count;
    }
    // The sink moved to the scalp point closest to the target, recorded when one is found.
    void moveSink(std::size_t i, const Vec3f& target) {
        const SurfacePoint sp = scalp.closestPoint(target, kNoDistanceLimit);
        if (!scalp.isValidRoot(sp.location))
            return;
        // Only the location is replaced; radius and angle stay.
        flow.sinks[i].location = sp.location;
        recordSink(i);
    }
};

// Works in two passes: weighted pins first move along the stroke, then each line with a moved pin
// has its directions rebuilt from the new positions. The lines found at the start stay right
// because moving a pin keeps its line and seq.
void comb(FlowDabContext& c) {
    if (lengthSquared(c.step) == 0.0f)
        return;
    const Vec3f u = normalized(c.step);
    const auto lines = flowLines(c.flow);
    std::set<int32_t> combed;
    for (std::size_t i = 0; i < c.flow.pins.size(); ++i) {
        const float w = c.pins.weight[i];
        if (!(w > 0.0f))
            continue;
        FlowPin& pin = c.flow.pins[i];
        Vec3f d = flowPinDirection(c.scalp, pin);
        const auto line = lines.find(pin.line);
        const bool linePin = pin.line >= 0 && line != lines.end() && line->second.size() >= 2;
        // A loose pin turns towards the stroke. A pin of a line keeps its direction for now, since
        // the second pass derives it from its neighbours.
        if (!linePin)
            d = blendDirections(d, u, w * c.i01());
        // The shift uses the raw strength, so 2 moves a pin twice the step and a negative value
        // moves it against the stroke, while the turn above stays within 0 to 1.
        if (moveFlowPin(c.scalp, pin, c.pins.at[i] + c.step * (w * c.h), d)) {
            c.recordPin(i);
            if (linePin)
                combed.insert(pin.line);
        }
    }
    for (const auto& [line, members] : lines) {
        if (!combed.count(line))
            continue;
        std::vector<uint64_t> valid;
        for (const uint64_t i : members)
            if (c.scalp.isValidRoot(c.flow.pins[i].location))
                valid.push_back(i);
        if (valid.size() < 2)
            continue;
        // The positions are copied before any pin is re-rooted, so each tangent comes from the
        // same state of the line.
        std::vector<Vec3f> q(valid.size());
        for (std::size_t k = 0; k < valid.size(); ++k)
            q[k] = c.scalp.positionAt(c.flow.pins[valid[k]].location);
        const std::size_t m = valid.size();
        for (std::size_t k = 0; k < m; ++k) {
            // The tangent runs from the previous to the next pin and is one-sided at the ends:
            // with three pins, the first uses q[1] - q[0] and the middle one q[2] - q[0].
            const Vec3f t = q[std::min(k + 1, m - 1)] - q[k == 0 ? 0 : k - 1];
            if (!(length(t) > 1e-9f))
                continue;
            // Passing the pin's own position turns it in place. recordPin raises count at every
            // call, so pins already in touched are not recorded again.
            if (moveFlowPin(c.scalp, c.flow.pins[valid[k]], q[k], t) &&
                !c.touched.pins.count(valid[k]))
                c.recordPin(valid[k]);
        }
    }
    for (std::size_t i = 0; i < c.flow.sinks.size(); ++i)
        if (c.sinks.weight[i] > 0.0f)
            c.moveSink(i, c.sinks.at[i] + c.step * (c.sinks.weight[i] * c.h));
}

// Turns each weighted pin towards the mean direction of its nearest pins and shifts it towards the
// middle of its line neighbours. Results go to a copy, so a pin never sees a neighbour that was
// already smoothed and the order of the pins does not matter.
void smooth(FlowDabContext& c) {
    const std::vector<FlowPin>& before = c.flow.pins;
    const std::size_t n = before.size();
    std::vector<Vec3f> validAt;
    std::vector<std::size_t> validPin;
    for (std::size_t i = 0; i < n; ++i)
        if (c.pins.valid[i]) {
            validAt.push_back(c.pins.at[i]);
            // The index knows only valid pins; validPin leads from its numbering back to the
            // flow's.
            validPin.push_back(i);
        }
    const PointIndex index(validAt);
    std::vector<int64_t> prev(n, -1), next(n, -1);
    for (const auto& [line, members] : flowLines(c.flow))
        for (std::size_t k = 0; k < members.size(); ++k) {
            if (k >= 1)
                prev[members[k]] = static_cast<int64_t>(members[k - 1]);
            if (k + 1 < members.size())
                next[members[k]] = static_cast<int64_t>(members[k + 1]);
        }
    std::vector<FlowPin> pins = before;
    std::array<std::size_t, 7> near{};
    std::array<float, 7> distances{};
    for (std::size_t i = 0; i < n; ++i) {
        // At most 0.5, so with strength and weight 1 a pin goes halfway to its target.
        const float a = c.i01() * 0.5f * c.pins.weight[i];
        if (!(a > 0.0f))
            continue;
        Vec3f normal;
        Vec3f d = flowPinDirection(c.scalp, before[i], &normal);
        const Vec3f p = c.pins.at[i];
        // Seven are asked for because the pin itself is normally among them, which leaves six
        // others.
        const std::size_t found = index.nearest(p, 7, near.data(), distances.data());
        Vec3f sum;
        for (std::size_t k = 0; k < found; ++k) {
            const std::size_t other = validPin[near[k]];
            if (other == i)
                continue;
            const Vec3f e = flowPinDirection(c.scalp, before[other]);
            // Only the part of a neighbour's direction in this pin's tangent plane counts. It is
            // normalised so that each neighbour has an equal say, and dropped when too short to
            // have a reliable direction.
            const Vec3f across = e - normal * dot(e, normal);
            if (length(across) > 1e-6f)
                sum += normalized(across);
        }
        // Neighbours that cancel each other out leave the direction as it was.
        if (length(sum) > 1e-6f)
            d = blendDirections(d, normalized(sum), a);
        // Without a valid neighbour on both sides, as at a line's end, the target is the pin's own
        // place and only its direction is smoothed.
        Vec3f mid = p;
        if (prev[i] >= 0 && next[i] >= 0 && c.pins.valid[prev[i]] && c.pins.valid[next[i]])
            mid = (c.pins.at[prev[i]] + c.pins.at[next[i]]) * 0.5f;
        if (moveFlowPin(c.scalp, pins[i], p + (mid - p) * a, d))
            c.recordPin(i);
    }
    c.flow.pins = std::move(pins);
}

void resizeSinks(FlowDabContext& c) {
    if (c.h == 0.0f)
        return;
    for (std::size_t i = 0; i < c.flow.sinks.size(); ++i) {
        const float w = c.sinks.weight[i];
        if (!(w > 0.0f))
            continue;
        // Strength and weight 1 give 1.05, strength -1 gives 0.95. The floor of 0.05 keeps a
        // strongly negative strength from making the factor zero or negative.
        const float f = 1.0f + w * c.h * 0.05f;
        c.flow.sinks[i].radius *= f > 0.05f ? f : 0.05f;
        c.recordSink(i);
    }
}

void twist(FlowDabContext& c) {
    for (std::size_t i = 0; i < c.flow.pins.size(); ++i) {
        const float a = c.j11() * 0.1f * c.pins.weight[i];
        if (a == 0.0f)
            continue;
        Vec3f n;
        const Vec3f d = flowPinDirection(c.scalp, c.flow.pins[i], &n);
        const float cosine = static_cast<float>(std::cos(double(a)));
        const float sine = static_cast<float>(std::sin(double(a)));
        // Rotation by a radians about the surface normal (Rodrigues' formula). Strength and weight
        // 1 give 0.1 radians, about 5.7 degrees; a negative strength turns the other way.
        const Vec3f turned = d * cosine + cross(n, d) * sine + n * (dot(n, d) * (1.0f - cosine));
        if (turnFlowPin(c.scalp, c.flow.pins[i], turned))
            c.recordPin(i);
    }
    for (std::size_t i = 0; i < c.flow.sinks.size(); ++i) {
        const float a = c.j11() * 0.1f * c.sinks.weight[i];
        if (a == 0.0f)
            continue;
        // Sink angles are kept in degrees, hence the conversion.
        c.flow.sinks[i].angle += a * degreesPerRadian;
        c.recordSink(i);
    }
}

void straighten(FlowDabContext& c) {
    for (const auto& [line, members] : flowLines(c.flow)) {
        if (members.size() < 2 || !c.pins.valid[members.front()] || !c.pins.valid[members.back()])
            continue;
        // The chord joins the line's first and last pin. When they coincide, as in a closed line,
        // it gives no direction and the line is left alone.
        const Vec3f chord = c.pins.at[members.back()] - c.pins.at[members.front()];
        if (length(chord) < 1e-6f)
            continue;
        for (const uint64_t i : members) {
            const float a = c.i01() * 0.5f * c.pins.weight[i];
            if (!(a > 0.0f))
                continue;
            Vec3f n;
            const Vec3f d = flowPinDirection(c.scalp, c.flow.pins[i], &n);
            // The chord is laid into the tangent plane at this pin; where it runs along the normal
            // nothing usable remains. Pins are only turned, never moved.
            const Vec3f across = chord - n * dot(n, chord);
            if (length(across) < 1e-6f)
                continue;
            if (turnFlowPin(c.scalp, c.flow.pins[i], blendDirections(d, normalized(across), a)))
                c.recordPin(i);
        }
    }
}

void attract(FlowDabContext& c) {
    for (std::size_t i = 0; i < c.flow.pins.size(); ++i) {
        const float a = c.j11() * 0.1f * c.pins.weight[i];
        if (a == 0.0f)
            continue;
        const Vec3f d = flowPinDirection(c.scalp, c.flow.pins[i]);
        const Vec3f p = c.pins.at[i];
        // Covers up to a tenth of the way to the centre, or away from it for a negative strength,
        // and keeps the direction d as far as the new surface point allows.
        if (moveFlowPin(c.scalp, c.flow.pins[i], p + (c.centre - p) * a, d))
            c.recordPin(i);
    }
    for (std::size_t i = 0; i < c.flow.sinks.size(); ++i) {
        const float a = c.j11() * 0.1f * c.sinks.weight[i];
        if (a == 0.0f)
            continue;
        const Vec3f p = c.sinks.at[i];
        c.moveSink(i, p + (c.centre - p) * a);
    }
}

// Keeps the entries the brush weighs below 0.5; returns how many went.
template <class Element>
int64_t eraseWeighed(std::vector<Element>& elements, const std::vector<float>& weight, float i01) {
    std::vector<Element> kept;
    kept.reserve(elements.size());
    // Strength 0.8 removes a weight of 0.7 (0.56) but keeps 0.6 (0.48). The negated test also
    // keeps an element whose product is NaN.
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (!(i01 * weight[i] >= 0.5f))
            kept.push_back(elements[i]);
    const auto removed = static_cast<int64_t>(elements.size() - kept.size());
    elements = std::move(kept);
    return removed;
}

} // namespace

int64_t flowDab(FlowSet& flow, const ScalpMesh& scalp, const BrushParams& brush,
                const Vec3f& centre, const Vec3f& step, const BrushWeightCallback& weight,
                const FlowTouched* skip, FlowTouched& touched) {
    FlowDabContext c{flow,
                     scalp,
                     centre,
                     step,
                     brush.strength,
                     weigh(flow.pins, scalp, brush, centre, weight, skip ? &skip->pins : nullptr),
                     weigh(flow.sinks, scalp, brush, centre, weight, skip ? &skip->sinks : nullptr),
                     touched};
    switch (brush.mode) {
    case BrushMode::comb:
        comb(c);
        break;
    case BrushMode::smooth:
        smooth(c);
        break;
    case BrushMode::length:
        resizeSinks(c);
        break;
    case BrushMode::twist:
        twist(c);
        break;
    case BrushMode::straighten:
        straighten(c);
        break;
    case BrushMode::attract:
        attract(c);
        break;
    case BrushMode::erase:
        // Removal shifts the indices of later elements, so indices held from before may name other
        // pins or sinks.
        return eraseWeighed(flow.pins, c.pins.weight, c.i01()) +
               eraseWeighed(flow.sinks, c.sinks.weight, c.i01());
    default:
        break;
    }
    return c.count;
}

} // namespace velloran
