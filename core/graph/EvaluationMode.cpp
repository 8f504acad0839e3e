/*
 * Converts evaluation modes to their names and back, so that the three named modes survive a round
 * trip, while a number outside the enum is written as "always" and therefore reads back as that
 * mode.
 */
#include "graph/EvaluationMode.h"

#include "graph/GraphError.h"

namespace velloran {

std::string evaluationModeName(EvaluationMode mode) {
    switch (mode) {
    case EvaluationMode::viewportOnly:
        return "viewportOnly";
    case EvaluationMode::renderOnly:
        return "renderOnly";
    default:
        return "always";
    }
}

EvaluationMode evaluationModeFromName(const std::string& name) {
    if (name == "always")
        return EvaluationMode::always;
    if (name == "viewportOnly")
        return EvaluationMode::viewportOnly;
    if (name == "renderOnly")
        return EvaluationMode::renderOnly;
    throw GraphError("unknown evaluation '" + name + "' (always, viewportOnly or renderOnly)");
}

} // namespace velloran
