#pragma once

#include "session/EvaluationRequest.h"

#include <string>

namespace velloran {
class GroomScene;
struct EvaluationResult;
} // namespace velloran

namespace velloran::app {

// A groom's first evaluation, made on the worker that made the groom so that the window only
// shows it.
struct FirstEvaluation {
    // Inside the scene's session; null when the evaluation threw.
    const EvaluationResult* result = nullptr;
    // Why it threw; the groom is still usable.
    std::string evaluationError;
    // As asked, its time left to the document, without a stop flag.
    EvaluationRequest request;
    double evaluateMs = 0.0;
};

// The scene evaluated once with the request at `time` (seconds), timed; a request's stop flag set
// ends it at its next node with an error.
FirstEvaluation evaluateFirst(GroomScene& scene, const EvaluationRequest& request, double time);

} // namespace velloran::app
