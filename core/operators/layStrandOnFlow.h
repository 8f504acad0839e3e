#pragma once

#include <cstdint>

namespace velloran {

class FlowField;
class ScalarField;
class ScalpMesh;
class StrandSet;
struct Vec3f;

// What laying strands along the flow reads; all of it read-only during the loop.
struct FlowLaying {
    const StrandSet& input;
    // May be null: strands are then laid without snapping.
    const ScalpMesh* scalp = nullptr;
    // Null when there are no flow arrows: strands follow their own direction.
    const FlowField* flow = nullptr;
    const ScalarField& lift; // degrees
    float bend = 0.0f;
    float rollRandom = 0.0f; // radians
    uint64_t seed = 0;
};

// Re-lays strand i of the input into `points` (the output's point array, the input's offsets):
// from its root, segment by segment, over the scalp along the flow (or the strand's own
// direction laid onto the surface), keeping each segment's length and rising off the skin by
// the lift, which falls toward the tip by `bend`, with a random turn per strand id. A strand
// of fewer than 2 points is not written; the root is never moved. Writes strand i only.
void layStrandOnFlow(const FlowLaying& laying, Vec3f* points, uint64_t i);

} // namespace velloran
