#pragma once

#include <atomic>
#include <string>

namespace velloran {

// What one frame evaluation of a session is asked for.
struct EvaluationRequest {
    // Fraction of the strands evaluated, 0 to 1.
    float density = 1.0f;
    // Factor on density while a stroke is in progress.
    float strokeDensity = 1.0f;
    // Points the result may hold; 0 for no limit.
    double pointBudget = 0.0;
    // The node whose strands are shown instead of the output; empty for the output.
    std::string viewNode;
    double time = 0.0; // seconds
    bool interactive = false;
    // Cards nodes build their cards; otherwise they pass their strands through.
    bool buildCards = false;
    bool wantCards = false;
    float cardsDensity = 1.0f;
    bool wantStrandMeshes = false;
    bool wantBounds = false;
    // A node whose inputs are evaluated into the cache while the previous strands stay.
    std::string warmNode;
    // Strands follow the moving scalp lazily, through a carry, when the session follows it.
    bool follow = false;
    // Set from another thread to stop the evaluation at its next node with the error
    // "evaluation cancelled"; null: never.
    const std::atomic<bool>* cancelled = nullptr;
};

} // namespace velloran
