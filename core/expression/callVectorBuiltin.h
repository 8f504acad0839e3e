#pragma once

namespace velloran {

struct ExpressionInputs;
struct ExpressionTables;
struct Instruction;

// The vector, noise, curve and map builtin of a Call instruction (kinds 2 to 4) over the
// argument floats at `args`: writes its results over the arguments and returns how many (1 or
// 3). Results may be non-finite; the interpreter passes each through finiteOrZero.
int callVectorBuiltin(const Instruction& call, float* args, const ExpressionInputs& inputs,
                      const ExpressionTables& tables);

} // namespace velloran
