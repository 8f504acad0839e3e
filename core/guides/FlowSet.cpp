/*
 * Supplies what pins and sinks are built from: the surface frame, pins expressed in it, the angle
 * for each named sink kind and a hash over a whole set. A pin stores its direction as components
 * along flowSurfaceFrame's axes and has to be read back through the same frame, so changing how
 * the frame is picked would re-aim pins already stored.
 */
#include "guides/FlowSet.h"

#include "mesh/ScalpMesh.h"
#include "strands/StrandFrames.h"
#include "strands/hash.h"

#include <stdexcept>

namespace velloran {

float flowSinkKind(const std::string& name) {
    // Degrees from the outward direction, positive turning counter-clockwise about the normal: 0
    // flows away from the sink, 180 towards it.
    if (name == "whorl")
        return 70.0f;
    if (name == "whorlcw")
        return -70.0f;
    if (name == "converge")
        return 180.0f;
    if (name == "part")
        return 0.0f;
    throw std::invalid_argument("flow sink: unknown kind '" + name +
                                "' (whorl, whorlcw, converge, part)");
}

FlowFrame flowSurfaceFrame(const ScalpMesh& scalp, const StrandRoot& location) {
    FlowFrame frame;
    frame.normal = normalized(scalp.normalAt(location));
    const ScalpMesh::Triangle& t = scalp.triangles()[static_cast<std::size_t>(location.face)];
    // The first edge gives the frame a repeatable direction, tied to the triangle's corner order.
    const Vec3f edge = scalp.points()[t[1]] - scalp.points()[t[0]];
    Vec3f tangent = edge - frame.normal * dot(frame.normal, edge);
    // An edge without length, or one along the normal, leaves nothing to normalise.
    if (length(tangent) < 1e-8f)
        tangent = anyPerpendicular(frame.normal);
    frame.tangent = normalized(tangent);
    frame.bitangent = cross(frame.normal, frame.tangent);
    return frame;
}

FlowPin makeFlowPin(const ScalpMesh& scalp, const StrandRoot& location, const Vec3f& direction) {
    if (!scalp.isValidRoot(location))
        throw std::invalid_argument("flow pin: not a point on the scalp");
    const FlowFrame frame = flowSurfaceFrame(scalp, location);
    const Vec3f across = direction - frame.normal * dot(frame.normal, direction);
    const float len = length(across);
    // Written so that a NaN direction is refused too.
    if (!(len >= 1e-8f))
        throw std::invalid_argument("flow pin: the direction is along the surface normal");
    const Vec3f d = across / len;
    FlowPin pin;
    pin.location = location;
    pin.dir = {dot(frame.tangent, d), dot(frame.bitangent, d), 0.0f};
    return pin;
}

uint64_t flowSetHash(const FlowSet& flow) {
    const auto signedValue = [](int64_t v) { return static_cast<uint64_t>(v); };
    uint64_t h = hashMix(flow.pins.size() + 3856);
    for (const FlowPin& pin : flow.pins) {
        h = hashCombine(h, signedValue(pin.location.face));
        for (const float v : {pin.location.u, pin.location.v, pin.dir.x, pin.dir.y, pin.dir.z})
            h = hashCombine(h, v);
        h = hashCombine(h, signedValue(int64_t{pin.line} * 100003 + pin.seq));
    }
    for (const FlowSink& sink : flow.sinks) {
        h = hashCombine(h, signedValue(int64_t{sink.location.face} + 81));
        for (const float v : {sink.location.u, sink.location.v, sink.angle, sink.radius})
            h = hashCombine(h, v);
    }
    return h;
}

} // namespace velloran
