#pragma once

#include "expression/ExpressionMap.h"

#include <functional>
#include <memory>
#include <string>

namespace velloran {

// What an expression may read beyond the strands during one evaluation.
struct ExpressionEnvironment {
    // Seconds of the evaluation.
    double time = 0.0;
    // The time in frames at the evaluation's frame rate.
    double frame = 0.0;
    // The map of a name, or null when the groom has none of that name; empty means no map
    // resolves and none is asked for. May throw ExpressionError.
    std::function<std::shared_ptr<const ExpressionMap>(const std::string&)> resolveMap;
};

} // namespace velloran
