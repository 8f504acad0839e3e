#pragma once

#include "expression/Instruction.h"

#include <span>

namespace velloran::detail {

// Evaluates constant code at compile time: true with `width` (1 or 3) finite floats in `out`
// (a non-finite result becomes 0) when the code reads no variable, channel, register, script
// builtin, random, curve or map builtin, stays within the stack and leaves exactly `width`
// floats; false otherwise. Never changes the code.
bool foldConstant(std::span<const Instruction> code, float* out, int width);

} // namespace velloran::detail
