// The frames a frame's evaluation would simulate first, read from the session's simulations.
#include "app/window/framesToSimulate.h"

#include "app/document/GroomDocument.h"
#include "longCommandFixtures.h"
#include "session/EvaluationRequest.h"
#include "session/GroomSession.h"
#include "strands/frameRate.h"
#include "windowFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velloran::app {
namespace {

// The simulation groom playing live, simulated to frame 10 when asked.
std::unique_ptr<GroomDocument> liveSimulation(bool simulated) {
    std::unique_ptr<GroomDocument> document = windowtest::simulationGroom();
    // An empty string means the parameter was set. The checks in this helper are EXPECT because
    // ASSERT returns without a value and cannot be used in a function that returns one.
    EXPECT_EQ(document->setParam("simulate", "cacheMode", "live", true), "");
    if (simulated)
        EXPECT_TRUE(document->simulate(10).messages.empty());
    return document;
}

// The range starts one past the last simulated frame and ends at the requested frame rounded up.
// After frame 10, a request for 12.5 gives 11 to 13, and one for 10.5 gives just 11.
TEST(FramesToSimulate, FromTheFrameAfterTheSimulatedOnesToTheOneTheEvaluationNeeds) {
    const struct {
        const char* what;
        // A function rather than a finished document, so each row gets a fresh groom and the
        // frames simulated for one row cannot shorten the range of another.
        std::function<std::unique_ptr<GroomDocument>()> groom;
        double frame;
        int first;
        int last;
    } cases[] = {
        {"no Simulate node", [] { return windowtest::fixtureGroom(); }, 5, 0, -1},
        {"nothing simulated yet", [] { return liveSimulation(false); }, 5, 1, 5},
        {"before the start frame", [] { return liveSimulation(false); }, 0, 0, -1},
        {"simulated on request only", [] { return windowtest::simulationGroom(); }, 5, 0, -1},
        {"within the simulated frames", [] { return liveSimulation(true); }, 8, 0, -1},
        {"the last simulated frame", [] { return liveSimulation(true); }, 10, 0, -1},
        {"past them", [] { return liveSimulation(true); }, 12, 11, 12},
        {"between two frames past them", [] { return liveSimulation(true); }, 12.5, 11, 13},
        {"between the last simulated frame and the next", [] { return liveSimulation(true); }, 10.5,
         11, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<GroomDocument> document = c.groom();
        EvaluationRequest request;
        // The request holds seconds, so the frame is converted with this document's own rate; a
        // different rate would ask for another frame.
        request.time = framesToSeconds(c.frame, document->frameRate());
        const SimulationSteps steps = framesToSimulate(document->session(), request);
        // Rows with first 0 and last -1 expect an empty range, for which only the count is
        // compared. For 11 to 12 the count is 12 - 11 + 1 = 2.
        EXPECT_EQ(steps.count(), c.last >= c.first ? c.last - c.first + 1 : 0);
        if (steps.count() > 0) {
            EXPECT_EQ(steps.first, c.first);
            EXPECT_EQ(steps.last, c.last);
        }
    }
}

} // namespace
} // namespace velloran::app
