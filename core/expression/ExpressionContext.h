#pragma once

namespace velloran {

struct ExpressionEnvironment;

// The calling thread's current expression environment: what expressions and scripts built on
// this thread take their time, frame and map resolver from. A per-thread pointer; the caller
// keeps the environment alive while it is current.

// Makes the environment (or none) current on this thread and returns the previous one.
const ExpressionEnvironment* swapExpressionContext(const ExpressionEnvironment* environment);

// Puts a saved environment back: the closing half of swapExpressionContext.
void restoreExpressionContext(const ExpressionEnvironment* saved);

// The thread's current environment, or null.
const ExpressionEnvironment* currentExpressionEnvironment();

// Makes an environment (or none) current for the scope's lifetime and restores the previous
// one however the scope ends. Scopes nest.
class ExpressionContextScope {
public:
    explicit ExpressionContextScope(const ExpressionEnvironment* environment)
        : previous_(swapExpressionContext(environment)) {}
    ~ExpressionContextScope() { restoreExpressionContext(previous_); }
    ExpressionContextScope(const ExpressionContextScope&) = delete;
    ExpressionContextScope& operator=(const ExpressionContextScope&) = delete;

private:
    const ExpressionEnvironment* previous_;
};

} // namespace velloran
