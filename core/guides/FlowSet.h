#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;
class ScalpTransfer;
struct BoundsFit;

// An arrow drawn on the scalp, alone or one of a flow line's pins.
struct FlowPin {
    StrandRoot location; // not on the scalp when the triangle index is out of range
    Vec3f dir;           // in the surface frame at the location (flowSurfaceFrame)
    int32_t line = -1;   // flow line; -1 for a lone arrow
    int32_t seq = 0;     // place along the line; lines connect runs of consecutive numbers

    friend bool operator==(const FlowPin&, const FlowPin&) = default;
};

// A whorl, convergence or parting point: turns the direction pointing away from its centre by
// `angle` about the surface normal (counter-clockwise seen from the normal's tip).
struct FlowSink {
    StrandRoot location;
    float angle = 70.0f; // degrees: 0 parts, 180 converges, +-70 whorls
    float radius = 1.0f; // reach on the scalp, scene units

    friend bool operator==(const FlowSink&, const FlowSink&) = default;
};

// The tangent, bitangent (normal x tangent) and unit normal at a surface location: the frame
// pin directions are stored in.
struct FlowFrame {
    Vec3f tangent;
    Vec3f bitangent;
    Vec3f normal;

    Vec3f toWorld(const Vec3f& local) const {
        return tangent * local.x + bitangent * local.y + normal * local.z;
    }
};

// Where a location of one surface lies on another, such as a subdivision plan's
// refinedLocation or baseLocation.
using LocationMap = std::function<StrandRoot(const StrandRoot&)>;

// The groom's drawn flow: pins and sinks on surface locations of the scalp it was drawn on. A
// plain value, not checked against any scalp: consumers skip what is not on theirs.
struct FlowSet {
    std::vector<FlowPin> pins;
    std::vector<FlowSink> sinks;

    bool empty() const { return pins.empty() && sinks.empty(); }

    // The flow on the transfer's new scalp, in input order: pins re-made in the new surface
    // frame (unit in-plane directions), sink radii scaled. Entries off the old scalp, or that do
    // not map, and pins whose direction ends up along the new normal, are dropped. Throws
    // std::invalid_argument "transfer: the new scalp has no faces".
    FlowSet transfer(const ScalpTransfer& transfer) const;
    // The same through a transfer by this move and scale.
    FlowSet transfer(const ScalpMesh& oldScalp, const ScalpMesh& newScalp,
                     const BoundsFit& fit) const;

    friend bool operator==(const FlowSet&, const FlowSet&) = default;
};

// Parses the flow section; blank text (spaces, tabs, line breaks) gives an empty set. A
// triangle index, line or seq outside 32 bits reads as -1 and a null number as 0. Throws
// std::invalid_argument "flow: " + the JSON library's message on any error.
FlowSet readFlowSet(const std::string& text);

// The compact flow section: {"pins":[..],"sinks":[..],"version":1}, "sinks" only when there are
// any, "line" and "seq" only for pins of a line. A non-finite number is written as null.
std::string writeFlowSet(const FlowSet& flow);

// The sink angle of a kind name: "whorl" 70, "whorlcw" -70, "converge" 180, "part" 0. Throws
// std::invalid_argument "flow sink: unknown kind '<name>' (whorl, whorlcw, converge, part)".
float flowSinkKind(const std::string& name);

// The frame at a location; the triangle index must be valid on the scalp.
FlowFrame flowSurfaceFrame(const ScalpMesh& scalp, const StrandRoot& location);

// A lone pin at the location pointing along the world direction's part across the normal.
// Throws std::invalid_argument "flow pin: not a point on the scalp" or "flow pin: the direction
// is along the surface normal".
FlowPin makeFlowPin(const ScalpMesh& scalp, const StrandRoot& location, const Vec3f& direction);

// Content hash of every pin and sink field, in order.
uint64_t flowSetHash(const FlowSet& flow);

// The flow carried from one surface to another through a location map: every entry is kept,
// pins on both surfaces turned with the normal and re-expressed in the new frame, the others
// only moved. Never throws for bad locations.
FlowSet remapFlowSet(const FlowSet& flow, const ScalpMesh& from, const ScalpMesh& to,
                     const LocationMap& mapping);

} // namespace velloran
