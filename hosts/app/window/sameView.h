#pragma once

namespace velloran {
struct EvaluationRequest;
}

namespace velloran::app {

// Whether two requests show the same view: equal density, point budget, sculpt density and
// viewed node (floats by ==, so a NaN matches nothing). Time and cards are the caller's.
bool sameView(const EvaluationRequest& a, const EvaluationRequest& b);

} // namespace velloran::app
