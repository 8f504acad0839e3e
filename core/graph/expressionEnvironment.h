#pragma once

#include "expression/ExpressionEnvironment.h"

namespace velloran {

struct EvalContext;

// What the expressions of one evaluation pass read: the context's time, its frame at the
// context's frame rate, and a resolver of map names over the graph inputs "scalp", "maps",
// "guides" and "hierarchy" as they are now. The resolver remembers every answer (a miss too) for
// the environment's lifetime and may be called from many threads at once; it returns null for a
// name that is no catalogue map, scalp colour set or guide layer, and throws ExpressionError
// "map (\"<name>\"): ..." for a map it cannot build, remembering nothing then.
ExpressionEnvironment expressionEnvironment(const EvalContext& context);

} // namespace velloran
