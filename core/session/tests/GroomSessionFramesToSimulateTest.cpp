// The frames a frame's evaluation would simulate first, read from the session's simulations.
#include "session/GroomSession.h"

#include "SessionTestOperators.h"
#include "simulation/tests/TestSimSolver.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using sessiontest::groomOf;
using sessiontest::simulationChain;

// Frames still to simulate start one after the last simulated frame and end at the requested frame
// rounded up. With 10 simulated and frame 12.5 requested, that is 11 to 13, as the frame between
// 12 and 13 needs both.
TEST(GroomSessionFramesToSimulate, FromTheFrameAfterTheSimulatedOnesToTheOneTheEvaluationNeeds) {
    // A named local, so the test solver lasts until the test ends; an unnamed temporary would be
    // gone before the first session.
    const test::TestSimSolverScope solver;
    const struct {
        const char* what;
        std::string graph;
        int32_t simulated;
        double frame;
        int first;
        // A last frame below the first stands for an empty range, written here as 0 and -1.
        int last;
    } cases[] = {
        {"no Simulate node", simulationChain({}), 0, 5, 0, -1},
        {"nothing simulated yet", simulationChain({"sim"}), 0, 5, 1, 5},
        {"before the start frame", simulationChain({"sim"}), 0, 0, 0, -1},
        {"simulated on request only", simulationChain({"sim"}, 2, "cached"), 0, 5, 0, -1},
        {"within the simulated frames", simulationChain({"sim"}), 10, 8, 0, -1},
        {"the last simulated frame", simulationChain({"sim"}), 10, 10, 0, -1},
        {"past them", simulationChain({"sim"}), 10, 12, 11, 12},
        {"between two frames past them", simulationChain({"sim"}), 10, 12.5, 11, 13},
        {"between the last simulated frame and the next", simulationChain({"sim"}), 10, 10.5, 11,
         11},
        {"two simulations, the earliest first", simulationChain({"a", "b"}), 10, 12, 11, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GroomSession session(groomOf(c.graph));
        // With 0 the session is left without any simulate call, which is the state the "nothing
        // simulated yet" case needs.
        if (c.simulated > 0)
            ASSERT_EQ(session.simulate(c.simulated, nullptr).frames, c.simulated);
        EvaluationRequest request;
        // Requests take seconds, and the table gives frames at 24 per second: frame 12 becomes 0.5
        // s.
        request.time = c.frame / 24.0;
        const SimulationSteps steps = session.framesToSimulate(request);
        EXPECT_EQ(steps.count(), c.last >= c.first ? c.last - c.first + 1 : 0);
        // For an empty range just the count is checked, so the values of first and last are left
        // open.
        if (steps.count() > 0) {
            EXPECT_EQ(steps.first, c.first);
            EXPECT_EQ(steps.last, c.last);
        }
    }
}

TEST(GroomSessionFramesToSimulate, NoneDuringAStroke) {
    const test::TestSimSolverScope solver;
    GroomSession session(groomOf(simulationChain({"sim"})));
    EvaluationRequest request;
    request.time = 5 / 24.0;
    // Frames 1 to 5 are due at first, which proves that the 0 below comes from the stroke and not
    // from a session with nothing to simulate.
    ASSERT_EQ(session.framesToSimulate(request).count(), 5);
    session.setStrokeActive(true);
    EXPECT_EQ(session.framesToSimulate(request).count(), 0);
}

} // namespace
} // namespace velloran
