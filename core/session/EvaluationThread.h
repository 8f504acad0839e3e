#pragma once

#include "graph/BasicEvaluationThread.h"
#include "session/DetachedEvaluation.h"

namespace velloran {

// Runs a session's detached evaluations in the background, one after another.
using EvaluationThread = BasicEvaluationThread<DetachedEvaluation>;

} // namespace velloran
