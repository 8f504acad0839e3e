/*
 * Pins down how simulationTargetFrame turns a double into an int32_t: one table of frames that
 * round to a target, one of frames it refuses by throwing std::runtime_error with the frame in the
 * message.
 */
#include "app/document/simulationTargetFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace velloran::app {
namespace {

TEST(SimulationTargetFrame, RoundsHalfAwayFromZeroWithinTheIntegers) {
    struct Case {
        double frame;
        int32_t target;
    };
    // Both ends of the range are approached from outside: 2147483647.4 still rounds down to the
    // largest value. The lowest is written as a subtraction because 2147483648 does not fit a
    // 32-bit int literal.
    for (const Case& c : {Case{12.5, 13}, Case{-12.5, -13}, Case{12.49, 12}, Case{-0.4, 0},
                          Case{2147483647.4, 2147483647}, Case{-2147483648.4, -2147483647 - 1}})
        EXPECT_EQ(simulationTargetFrame(c.frame), c.target) << c.frame;
}

TEST(SimulationTargetFrame, RefusesFramesNoIntegerHolds) {
    struct Case {
        double frame;
        std::string message;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    for (const Case& c : {Case{std::nan(""), "cannot simulate to frame nan"},
                          Case{infinity, "cannot simulate to frame inf"},
                          Case{-infinity, "cannot simulate to frame -inf"},
                          Case{1e12, "cannot simulate to frame 1e+12"},
                          Case{2147483647.5, "cannot simulate to frame 2147483647.5"},
                          Case{-2147483648.5, "cannot simulate to frame -2147483648.5"}}) {
        try {
            simulationTargetFrame(c.frame);
            // Reached only when the call returns, so a missing throw fails the test too.
            ADD_FAILURE() << c.frame << " was taken";
        } catch (const std::runtime_error& refused) {
            EXPECT_EQ(refused.what(), c.message);
        }
    }
}

} // namespace
} // namespace velloran::app
