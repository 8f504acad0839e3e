/*
 * Carries drawn flow from one surface to another, either through a scalp transfer, which drops
 * what finds no place, or through a location map, which keeps every entry. Both routes take a
 * pin's stored direction to world space in the frame of its old location before expressing it in
 * the frame of the new one. Sinks hold no direction, so they only change location and, in a
 * transfer, radius.
 */
#include "guides/FlowSet.h"

#include "mesh/ScalpMesh.h"
#include "mesh/ScalpTransfer.h"
#include "mesh/noDistanceLimit.h"

#include <limits>
#include <stdexcept>

namespace velloran {

namespace {

// The pin re-made at the new place along the world direction, keeping its line; false when the
// direction lies along the new normal or there is no place.
bool remakePin(const ScalpMesh& scalp, const StrandRoot& location, const Vec3f& world,
               const FlowPin& old, FlowPin& out) {
    // makeFlowPin reports an unusable place or direction by throwing; catching it here costs the
    // flow one pin instead of the whole transfer.
    try {
        out = makeFlowPin(scalp, location, world);
    } catch (const std::invalid_argument&) {
        return false;
    }
    out.line = old.line;
    out.seq = old.seq;
    return true;
}

} // namespace

FlowSet FlowSet::transfer(const ScalpTransfer& transfer) const {
    const ScalpMesh& oldScalp = transfer.oldScalp();
    const ScalpMesh& newScalp = transfer.newScalp();
    if (newScalp.triangles().empty())
        throw std::invalid_argument("transfer: the new scalp has no faces");
    const bool bySimilarity = transfer.byBounds();
    const BoundsFit& fit = transfer.fit();
    FlowSet out;
    for (const FlowPin& pin : pins) {
        if (!oldScalp.isValidRoot(pin.location))
            continue;
        const Vec3f world = flowSurfaceFrame(oldScalp, pin.location).toWorld(pin.dir);
        FlowPin moved;
        if (bySimilarity) {
            // A move and scale does not turn anything, so the world direction goes on unchanged
            // and makeFlowPin lays it into the new surface.
            const Vec3f q = fit.apply(oldScalp.positionAt(pin.location));
            const StrandRoot location = newScalp.closestPoint(q, kNoDistanceLimit).location;
            if (remakePin(newScalp, location, world, pin, moved))
                out.pins.push_back(moved);
            continue;
        }
        const TransferredPoint m = transfer.map(pin.location);
        // A negative face marks a location that did not map.
        if (m.surface.location.face < 0)
            continue;
        if (remakePin(newScalp, m.surface.location, m.rotation * world, pin, moved))
            out.pins.push_back(moved);
    }
    for (const FlowSink& sink : sinks) {
        if (!oldScalp.isValidRoot(sink.location))
            continue;
        FlowSink moved = sink;
        if (bySimilarity) {
            const Vec3f q = fit.apply(oldScalp.positionAt(sink.location));
            moved.location = newScalp.closestPoint(q, kNoDistanceLimit).location;
            moved.radius = sink.radius * fit.scale;
        } else {
            const TransferredPoint m = transfer.map(sink.location);
            if (m.surface.location.face < 0)
                continue;
            moved.location = m.surface.location;
            // The scale here belongs to the mapped point, so two sinks of equal radius can come
            // out different.
            moved.radius = sink.radius * m.scale;
        }
        out.sinks.push_back(moved);
    }
    return out;
}

FlowSet FlowSet::transfer(const ScalpMesh& oldScalp, const ScalpMesh& newScalp,
                          const BoundsFit& fit) const {
    return transfer(ScalpTransfer(oldScalp, newScalp, fit));
}

FlowSet remapFlowSet(const FlowSet& flow, const ScalpMesh& from, const ScalpMesh& to,
                     const LocationMap& mapping) {
    // Starting from a copy keeps the count, order, lines, angles and radii; only locations and pin
    // directions are rewritten.
    FlowSet out = flow;
    for (FlowPin& pin : out.pins) {
        const StrandRoot location = mapping(pin.location);
        if (from.isValidRoot(pin.location) && to.isValidRoot(location)) {
            const FlowFrame before = flowSurfaceFrame(from, pin.location);
            const FlowFrame after = flowSurfaceFrame(to, location);
            Vec3f world = before.toWorld(pin.dir);
            const float c = dot(before.normal, after.normal);
            // Equal normals need no turn, and nearly opposite ones give no stable one.
            if (!(before.normal == after.normal) && c > -0.999f) {
                // k is as long as the sine of the angle between the unit normals and c is its
                // cosine, so the next line rotates without trigonometry. From normal (0,0,1) to
                // (1,0,0), c is 0 and k is (0,1,0), which takes (0,0,1) to (1,0,0). The division
                // by 1 + c is why nearly opposite normals are kept out.
                const Vec3f k = cross(before.normal, after.normal);
                world = world * c + cross(k, world) + k * (dot(k, world) / (1.0f + c));
            }
            pin.dir = {dot(after.tangent, world), dot(after.bitangent, world),
                       dot(after.normal, world)};
        }
        // Written last, because the old frame is read from pin.location above.
        pin.location = location;
    }
    for (FlowSink& sink : out.sinks)
        sink.location = mapping(sink.location);
    return out;
}

} // namespace velloran
