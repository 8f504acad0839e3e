/*
 * Compares four request fields exactly, with no tolerance, so even a tiny density change counts as
 * another view.
 */
#include "app/window/sameView.h"

#include "session/EvaluationRequest.h"

namespace velloran::app {

bool sameView(const EvaluationRequest& a, const EvaluationRequest& b) {
    return a.density == b.density && a.pointBudget == b.pointBudget &&
           a.strokeDensity == b.strokeDensity && a.viewNode == b.viewNode;
}

} // namespace velloran::app
