#pragma once

#include <functional>
#include <vector>

namespace velloran::app {

// What a scripted stroke measured, in ms: the press's step and each dab's (its refresh and what
// the caller drew), their evaluation alone, the release's commit and the full view after it.
struct StrokeTimes {
    double pressMs = 0.0;
    double pressEvaluateMs = 0.0;
    std::vector<double> dabMs;
    double evaluateMsSum = 0.0;
    double slowestDabMs = 0.0;
    double commitMs = 0.0;
    // The full view's evaluation and landing, and with what the caller drew after it.
    double viewEvaluateMs = 0.0;
    double viewMs = 0.0;
};

// What the caller of a scripted stroke does inside its steps, each call timed with its step.
struct StrokeSteps {
    // After the press's refresh (0) and each dab's (the moves so far), while the stroke is live;
    // the stroke stops when the brush session holds an error afterwards.
    std::function<void(int moves)> shown;
    // After the release's full view.
    std::function<void()> viewShown;
    // Given the stroke's times once it committed; may be null.
    StrokeTimes* times = nullptr;
};

} // namespace velloran::app
