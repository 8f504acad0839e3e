#pragma once

#include <cstdint>
#include <string_view>

namespace velloran {

class Expression;
struct EvalContext;

// The part of a node's key that covers what an expression or script text reads besides the
// node's inputs: 0 when it reads neither the time nor the frame and names no map; otherwise a
// hash of the context's time and frame rate (when it reads them) and of each named map's inputs
// (the "maps", "scalp", "guides" and "hierarchy" stamps and the scalp's colour set).
std::uint64_t expressionInputsHash(std::string_view text, const EvalContext& context);
std::uint64_t expressionInputsHash(const Expression& expression, const EvalContext& context);

} // namespace velloran
