#pragma once

namespace velloran {

struct ExpressionInputs;
struct ExpressionTables;
struct Instruction;

// The vector, colour, noise, curve and map builtin of a Call instruction (kinds 2 to 4) over the
// argument floats at `args`, laid out as the builtin's signature asks: writes its results over
// the arguments and returns how many (1 or 3). The instruction's slot selects the curve, ramp
// or map entry, its value a map's channel; maps sample at the inputs' root. Never fails: an id
// it does not know gives one 0, a slot past its table reads as a missing entry. Results may be
// non-finite; the interpreter passes each through finiteOrZero.
int callVectorBuiltin(const Instruction& call, float* args, const ExpressionInputs& inputs,
                      const ExpressionTables& tables);

} // namespace velloran
