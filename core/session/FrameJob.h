#pragma once

#include "graph/BasicFrameJob.h"
#include "session/EvaluationRequest.h"
#include "session/EvaluationResult.h"
#include "session/GroomSession.h"

namespace velloran {

// One background frame evaluation of a session at a time.
using FrameJob = BasicFrameJob<GroomSession, EvaluationRequest, EvaluationResult>;

} // namespace velloran
