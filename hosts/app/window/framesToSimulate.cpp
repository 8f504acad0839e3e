/*
 * Merges the frames still missing from each live simulation into one range, leaving the caches
 * unstepped.
 */
#include "app/window/framesToSimulate.h"

#include "session/EvaluationRequest.h"
#include "session/GroomSession.h"
#include "session/splitFrame.h"

#include <algorithm>

namespace velloran::app {

SimulationSteps framesToSimulate(GroomSession& session, const EvaluationRequest& request) {
    SimulationSteps steps;
    if (!session.liveGraph() || session.strokeInProgress())
        return steps;
    double fraction = 0.0;
    const int32_t frame = splitFrame(request.time, session.frameRate(), &fraction);
    // A time between frames needs both neighbours: frame 10 with a fraction of 0.5 wants 11.
    const int32_t wanted = fraction > 0.0 ? frame + 1 : frame;
    bool any = false;
    // The evaluation's own test, before it simulates a target.
    for (const SimulationTarget& target : session.simulationsFor(request.viewNode)) {
        const SessionSimulation& record = *target.simulation;
        // Skips a target before its start frame, baked at this time, not live, or already holding
        // both frames.
        if (frame < record.cache.settings().startFrame || session.useBaked(record, request.time) ||
            !record.cache.settings().live ||
            (record.cache.hasFrame(frame) && record.cache.hasFrame(wanted)))
            continue;
        const int32_t next = record.nextFrame();
        if (next > wanted)
            continue;
        // The range covers every target: next frames 8 and 10 with 11 wanted give 8 to 11, a count
        // of 4.
        steps.first = any ? std::min(steps.first, next) : next;
        steps.last = any ? std::max(steps.last, wanted) : wanted;
        any = true;
    }
    return steps;
}

} // namespace velloran::app
