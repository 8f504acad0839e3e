/*
 * Forwards to the functions of the outer namespace, in one case after resolving a stored reference
 * under the context's path resolver.
 */
#include "graph/detail/outsideHashes.h"

#include "expression/ExpressionContext.h"
#include "graph/EvalContext.h"
#include "graph/PathResolver.h"
#include "graph/expressionEnvironment.h"

namespace velloran::detail {

// The qualification is needed: a plain textureHash would find this function first and call itself
// without end.
uint64_t textureHash(const std::string& path) { return velloran::textureHash(path); }

uint64_t resolvedTextureHash(const EvalContext& context, const std::string& reference) {
    // Has to stand before resolvePath, which is handed no resolver and so depends on the scope
    // opened here; the scope ends on return.
    const ScopedPathResolver scope(context.pathResolver);
    return velloran::textureHash(resolvePath(reference));
}

ExpressionEnvironment expressionEnvironment(const EvalContext& context) {
    return velloran::expressionEnvironment(context);
}

const ExpressionEnvironment* swapExpressionContext(const ExpressionEnvironment* environment) {
    return velloran::swapExpressionContext(environment);
}

} // namespace velloran::detail
