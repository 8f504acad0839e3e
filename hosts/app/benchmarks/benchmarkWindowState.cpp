/*
 * Answers questions about the groom's strand counts and pending work from the window's session and
 * its lender's runners. Nothing is changed, so timers can poll these functions freely.
 */
#include "app/benchmarks/benchmarkWindowState.h"

#include "app/document/previewThinning.h"
#include "app/lending/SessionLender.h"
#include "app/window/MainWindow.h"
#include "graph/GraphDocument.h"
#include "session/DetachedEvaluation.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"

namespace velloran::app {

std::size_t shownStrandCount(const MainWindow& window) {
    const GroomSession* session = window.lender().session();
    const StrandSet* hair = session ? session->lastResult().strands.get() : nullptr;
    return hair ? hair->strandCount() : 0;
}

std::size_t evaluatedStrandCount(const MainWindow& window) {
    const GroomSession* session = window.lender().session();
    if (!session || !session->liveGraph())
        return 0;
    // The full count is worked out from the live graph and the strands now shown.
    return previewThinning(session->liveGraph()->graph, shownStrandCount(window)).fullStrands;
}

bool commitInFlight(const SessionLender& lender) {
    // A preview job on the same runner is a warm-up and does not count.
    const std::shared_ptr<DetachedEvaluation>& job = lender.commitRunner().currentJob();
    return job && !job->preview;
}

bool backgroundWorkLanded(const SessionLender& lender) {
    // Stricter than commitInFlight: a job on the commit runner counts here even when it is a
    // preview.
    return lender.sessionFree() && !lender.loading() && !lender.commitRunner().currentJob() &&
           !lender.dabRunner().currentJob();
}

} // namespace velloran::app
