#include "graph/detail/outsideHashes.h"

namespace velloran::detail {

uint64_t textureHash(const std::string&) { return 0; }

uint64_t expressionInputsHash(const std::string&, const EvalContext&) { return 0; }

TextureHashScope::TextureHashScope() = default;

TextureHashScope::~TextureHashScope() = default;

ExpressionEnvironment expressionEnvironment(const EvalContext&) { return {}; }

const ExpressionEnvironment* swapExpressionContext(const ExpressionEnvironment*) { return nullptr; }

} // namespace velloran::detail
