#pragma once

#include <cstdint>

namespace velloran {
class GroomSession;
struct EvaluationRequest;
} // namespace velloran

namespace velloran::app {

// The frames a live simulation must step through before a frame can be shown, first to last;
// none when last is below first.
struct SimulationSteps {
    int32_t first = 0;
    int32_t last = -1;

    int count() const { return last >= first ? last - first + 1 : 0; }
};

// What the session's evaluation of the request would simulate first: for each Simulate node the
// request shows that plays live (not baked there, not only on request) and lacks the frame (or,
// between frames, the next), from the frame after its last simulated one to the one it needs.
// Reads the simulations as configured from the nodes; evaluates nothing. None without a live
// graph or during a stroke.
SimulationSteps framesToSimulate(GroomSession& session, const EvaluationRequest& request);

} // namespace velloran::app
