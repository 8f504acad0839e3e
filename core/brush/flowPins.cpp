/*
 * Edits single pins and groups them into lines. Moving and turning both end in one rebuild step
 * that makes a fresh pin and copies over only what depends on the place and direction, so a
 * refused edit leaves the pin as it was.
 */
#include "brush/flowPins.h"

#include "guides/FlowSet.h"
#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace velloran {
namespace {

// Only location and dir are taken from the new pin, which keeps line and seq. An
// std::invalid_argument becomes false; other exceptions pass through.
bool rebuildPin(const ScalpMesh& scalp, FlowPin& pin, const StrandRoot& location,
                const Vec3f& direction) {
    FlowPin made;
    try {
        made = makeFlowPin(scalp, location, direction);
    } catch (const std::invalid_argument&) {
        return false;
    }
    pin.location = made.location;
    pin.dir = made.dir;
    return true;
}

} // namespace

Vec3f blendDirections(const Vec3f& a, const Vec3f& b, float t) {
    const Vec3f v = a * (1.0f - t) + b * t;
    // Opposite unit vectors at t = 0.5 cancel to zero, and a is returned as given, without
    // normalising.
    return length(v) > 1e-6f ? normalized(v) : a;
}

Vec3f flowPinDirection(const ScalpMesh& scalp, const FlowPin& pin, Vec3f* normal) {
    const FlowFrame frame = flowSurfaceFrame(scalp, pin.location);
    if (normal)
        *normal = frame.normal;
    return normalized(frame.toWorld(pin.dir));
}

bool moveFlowPin(const ScalpMesh& scalp, FlowPin& pin, const Vec3f& point, const Vec3f& direction) {
    const SurfacePoint sp = scalp.closestPoint(point, std::numeric_limits<float>::infinity());
    if (!scalp.isValidRoot(sp.location))
        return false;
    return rebuildPin(scalp, pin, sp.location, direction);
}

bool turnFlowPin(const ScalpMesh& scalp, FlowPin& pin, const Vec3f& direction) {
    return rebuildPin(scalp, pin, pin.location, direction);
}

std::map<int32_t, std::vector<uint64_t>> flowLines(const FlowSet& flow) {
    std::map<int32_t, std::vector<uint64_t>> lines;
    // Pins with a negative line belong to no line and are left out.
    for (std::size_t i = 0; i < flow.pins.size(); ++i)
        if (flow.pins[i].line >= 0)
            lines[flow.pins[i].line].push_back(i);
    for (auto& [line, pins] : lines)
        std::stable_sort(pins.begin(), pins.end(), [&](uint64_t a, uint64_t b) {
            return flow.pins[a].seq < flow.pins[b].seq;
        });
    return lines;
}

} // namespace velloran
