/*
 * Evaluates the scene at the document's current time, whatever time the caller's request carries;
 * its other settings stay.
 */
#include "app/document/GroomDocument.h"

#include "session/EvaluationRequest.h"
#include "session/GroomScene.h"

namespace velloran::app {

const EvaluationResult& GroomDocument::evaluate(const EvaluationRequest& request) {
    EvaluationRequest atNow = request;
    atNow.time = currentTime;
    return scene->evaluate(atNow);
}

} // namespace velloran::app
