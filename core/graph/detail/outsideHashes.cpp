#include "graph/detail/outsideHashes.h"

namespace velloran::detail {

uint64_t textureHash(const std::string& path) { return velloran::textureHash(path); }

uint64_t expressionInputsHash(const std::string&, const EvalContext&) { return 0; }

ExpressionEnvironment expressionEnvironment(const EvalContext&) { return {}; }

const ExpressionEnvironment* swapExpressionContext(const ExpressionEnvironment*) { return nullptr; }

} // namespace velloran::detail
