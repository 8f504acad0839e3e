/*
 * Checks that the evaluation mode names survive conversion to the enum and back, and that an
 * unknown name raises a GraphError listing the valid ones.
 */
#include "graph/EvaluationMode.h"
#include "graph/GraphError.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(EvaluationModes, NamesRoundTripAndAreCaseSensitive) {
    for (const char* name : {"always", "viewportOnly", "renderOnly"})
        EXPECT_EQ(evaluationModeName(evaluationModeFromName(name)), name);
    // A value outside the enum is named "always" instead of failing.
    EXPECT_EQ(evaluationModeName(static_cast<EvaluationMode>(7)), "always");
    try {
        evaluationModeFromName("ViewportOnly");
        FAIL() << "capitalised name accepted";
    } catch (const GraphError& e) {
        EXPECT_STREQ(e.what(),
                     "unknown evaluation 'ViewportOnly' (always, viewportOnly or renderOnly)");
    }
}

} // namespace
} // namespace velloran
