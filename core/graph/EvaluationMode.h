#pragma once

#include <string>

namespace velloran {

// Which evaluations a node runs in.
enum class EvaluationMode : int { always = 0, viewportOnly = 1, renderOnly = 2 };

// "viewportOnly", "renderOnly", or "always" for every other number.
std::string evaluationModeName(EvaluationMode mode);

// The mode of that exact, case-sensitive name. Throws GraphError for any other text.
EvaluationMode evaluationModeFromName(const std::string& name);

} // namespace velloran
