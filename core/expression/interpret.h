#pragma once

#include "expression/Instruction.h"
#include "strands/Vec3f.h"

#include <bit>
#include <cstdint>
#include <span>

namespace velloran {

struct ExpressionInputs;
struct ExpressionTables;

// 0 for an infinity or any NaN (all exponent bits set), else f.
inline float finiteOrZero(float f) {
    return (std::bit_cast<std::uint32_t>(f) & 0x7F800000u) == 0x7F800000u ? 0.0f : f;
}

// Runs every instruction of the code once, in order, on a stack of maxStackFloats floats, and
// returns the final depth. interpretNumber writes the top float to `out` when the depth is at
// least 1, interpretVector the top three when it is at least 3; `out` is untouched otherwise.
// The code must be compiler-made: its stack never exceeds maxStackFloats nor underflows.
// Never throws; builtin results are made finite, the arithmetic between them is not.
int interpretNumber(std::span<const Instruction> code, const ExpressionInputs& inputs,
                    const ExpressionTables& tables, float& out);
int interpretVector(std::span<const Instruction> code, const ExpressionInputs& inputs,
                    const ExpressionTables& tables, Vec3f& out);

// Runs one instruction on the caller's stack of `depth` floats with the loop's semantics and
// returns the new depth. Opcodes above 12 do nothing.
int interpretStep(const Instruction& instruction, float* stack, int depth,
                  const ExpressionInputs& inputs, const ExpressionTables& tables);

} // namespace velloran
