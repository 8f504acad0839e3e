/*
 * Folds constant code in two passes. The first proves, without running anything, that the code
 * reads no outside input and keeps within the stack; the second runs it with the interpreter's own
 * step function.
 */
#include "expression/detail/foldConstant.h"

#include "expression/BuiltinFunction.h"
#include "expression/ExpressionInputs.h"
#include "expression/ExpressionTables.h"
#include "expression/interpret.h"

namespace velloran::detail {

namespace {

bool readsOutsideInput(const Instruction& instruction) {
    switch (instruction.op) {
    case Opcode::PushVariable:
    case Opcode::PushChannel:
        return true;
    case Opcode::Call:
    case Opcode::CallEach: {
        const int id = instruction.arg;
        // seededRand mixes the strand's random value into the seed, so even a constant seed has no
        // constant result.
        if (id == BuiltinRand || id == BuiltinRandRange)
            return true;
        // Tested before builtinEntry, so that an id past the table is not looked up.
        if (id >= builtinCount)
            return false;
        const int kind = builtinEntry(id).kind;
        return kind == BuiltinCurve || kind == BuiltinMap;
    }
    default:
        // Registers, jumps and script builtins exist only in scripts.
        return static_cast<int>(instruction.op) > static_cast<int>(Opcode::Splat);
    }
}

} // namespace

bool foldConstant(std::span<const Instruction> code, float* out, int width) {
    std::int64_t depth = 0;
    for (const Instruction& instruction : code) {
        if (readsOutsideInput(instruction))
            return false;
        depth = stackDepthAfter(instruction, depth);
        // Both bounds are checked here because the second pass works on a fixed array.
        if (depth > maxStackFloats || depth < 0)
            return false;
    }
    if (depth != width)
        return false;
    const ExpressionInputs inputs;
    const ExpressionTables tables;
    float stack[maxStackFloats];
    int n = 0;
    for (const Instruction& instruction : code)
        n = interpretStep(instruction, stack, n, inputs, tables);
    for (int k = 0; k < width; ++k)
        out[k] = finiteOrZero(stack[n - width + k]);
    return true;
}

} // namespace velloran::detail
