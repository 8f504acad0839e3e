/*
 * Checks that the current expression environment is a per-thread pointer, changed either by a swap
 * and restore pair or by a scope object that puts the former value back. Both tests must end with
 * a null pointer, since the first one starts by expecting it.
 */
#include "expression/ExpressionContext.h"

#include "expression/ExpressionEnvironment.h"

#include <gtest/gtest.h>

#include <thread>

namespace velloran {
namespace {

TEST(ExpressionContext, SwapsNestAndStayOnTheirThread) {
    EXPECT_EQ(currentExpressionEnvironment(), nullptr);
    ExpressionEnvironment outer;
    ExpressionEnvironment inner;
    const ExpressionEnvironment* saved = swapExpressionContext(&outer);
    EXPECT_EQ(saved, nullptr);
    {
        const ExpressionContextScope scope(&inner);
        EXPECT_EQ(currentExpressionEnvironment(), &inner);
        // A new thread starts with no environment even while this one has inner set.
        std::thread([] { EXPECT_EQ(currentExpressionEnvironment(), nullptr); }).join();
        {
            // A null scope hides the environment around it instead of leaving it in place.
            const ExpressionContextScope none(nullptr);
            EXPECT_EQ(currentExpressionEnvironment(), nullptr);
        }
        EXPECT_EQ(currentExpressionEnvironment(), &inner);
    }
    EXPECT_EQ(currentExpressionEnvironment(), &outer);
    restoreExpressionContext(saved);
    EXPECT_EQ(currentExpressionEnvironment(), nullptr);
}

TEST(ExpressionContext, AScopeRestoresWhenAnExceptionPasses) {
    ExpressionEnvironment environment;
    try {
        const ExpressionContextScope scope(&environment);
        // Unwinding destroys the scope before the handler runs, so the pointer is already restored
        // there.
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(currentExpressionEnvironment(), nullptr);
}

} // namespace
} // namespace velloran
