/*
 * Each swap hands back the pointer it replaced, so nested swaps must be restored in reverse order;
 * threads need no lock because each has its own pointer.
 */
#include "expression/ExpressionContext.h"

namespace velloran {

namespace {

thread_local const ExpressionEnvironment* currentEnvironment = nullptr;

} // namespace

const ExpressionEnvironment* swapExpressionContext(const ExpressionEnvironment* environment) {
    const ExpressionEnvironment* previous = currentEnvironment;
    currentEnvironment = environment;
    return previous;
}

void restoreExpressionContext(const ExpressionEnvironment* saved) { currentEnvironment = saved; }

const ExpressionEnvironment* currentExpressionEnvironment() { return currentEnvironment; }

} // namespace velloran
