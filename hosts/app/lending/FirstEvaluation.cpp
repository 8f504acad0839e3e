/*
 * Evaluates a scene once and returns the result or the error's text with the milliseconds taken,
 * which are measured for a failed evaluation too.
 */
#include "app/lending/FirstEvaluation.h"

#include "session/GroomScene.h"

#include <QElapsedTimer>

#include <exception>

namespace velloran::app {

FirstEvaluation evaluateFirst(GroomScene& scene, const EvaluationRequest& request, double time) {
    FirstEvaluation first;
    first.request = request;
    // Its stop flag dies with the work that set it.
    first.request.cancelled = nullptr;
    // Only this copy gets `time`, and it keeps the stop flag.
    EvaluationRequest atTime = request;
    atTime.time = time;
    QElapsedTimer clock;
    clock.start();
    try {
        first.result = &scene.evaluate(atTime);
    } catch (const std::exception& error) {
        first.evaluationError = error.what();
    }
    first.evaluateMs = double(clock.nsecsElapsed()) / 1e6;
    return first;
}

} // namespace velloran::app
