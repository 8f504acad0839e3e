#include "graph/detail/outsideHashes.h"

#include "expression/ExpressionContext.h"
#include "graph/EvalContext.h"
#include "strands/frameRate.h"

namespace velloran::detail {

uint64_t textureHash(const std::string& path) { return velloran::textureHash(path); }

ExpressionEnvironment expressionEnvironment(const EvalContext& context) {
    ExpressionEnvironment environment;
    environment.time = context.time;
    environment.frame = secondsToFrames(context.time, context.framesPerSecond);
    return environment;
}

const ExpressionEnvironment* swapExpressionContext(const ExpressionEnvironment* environment) {
    return velloran::swapExpressionContext(environment);
}

} // namespace velloran::detail
