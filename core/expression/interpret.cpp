/*
 * Runs stack code for one element. A single step function applies one instruction in place on the
 * stack and returns the new depth, which the loops pass to the next instruction. A vector takes
 * three consecutive floats with x lowest, and a result overwrites its operands from the lowest
 * slot up. The exported single step shares this function, so callers that run instructions one at
 * a time get the same semantics as the loops.
 */
#include "expression/interpret.h"

#include "expression/BuiltinFunction.h"
#include "expression/ExpressionInputs.h"
#include "expression/ExpressionTables.h"
#include "expression/callBuiltin.h"
#include "expression/callVectorBuiltin.h"
#include "expression/detail/applyBinaryOperator.h"
#include "expression/detail/hotBuiltins.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// `bound` tells a missing channel from one that holds 0: a channel too short for the index gives 0
// but still counts as bound. The caller must pass it in as false.
inline float channelValue(const std::vector<const std::vector<float>*>* channels,
                          std::uint16_t slot, std::uint64_t index, bool& bound) {
    if (!channels || slot >= channels->size() || !(*channels)[slot])
        return 0.0f;
    bound = true;
    const std::vector<float>& values = *(*channels)[slot];
    return index < values.size() ? values[index] : 0.0f;
}

// A kind-0 builtin per component: component i of the result is the builtin of the i-th
// components of every vector argument.
inline void callEach(const Instruction& ins, float* args, const ExpressionInputs& in) {
    // ins.count is in floats, three per argument: with 6 there are two arguments, and component 1
    // gathers args[1] and args[4]. The cap is the size of `gathered`.
    const int arguments = std::min(ins.count / 3, 64);
    float results[3];
    float gathered[64];
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < arguments; ++k)
            gathered[k] = args[3 * k + i];
        results[i] = finiteOrZero(callBuiltin(ins.arg, gathered, arguments, in));
    }
    args[0] = results[0];
    args[1] = results[1];
    args[2] = results[2];
}

// The arguments are the top ins.count floats. At depth 5 with count 2 they start at s[3], and a
// scalar result goes there and leaves depth 4.
inline int callFunction(const Instruction& ins, float* s, int n, const ExpressionInputs& in,
                        const ExpressionTables& tables) {
    float* args = s + n - ins.count;
    if (ins.arg <= 24) {
        args[0] = finiteOrZero(detail::callHotBuiltin(ins.arg, args, in.variables[8]));
        return n - ins.count + 1;
    }
    if (isScalarBuiltin(ins.arg)) {
        args[0] = finiteOrZero(callBuiltin(ins.arg, args, ins.count, in));
        return n - ins.count + 1;
    }
    const int written = callVectorBuiltin(ins, args, in, tables);
    for (int k = 0; k < written; ++k)
        args[k] = finiteOrZero(args[k]);
    return n - ins.count + written;
}

// Forced inline so that the loops below pay no function call per instruction.
[[gnu::always_inline]] inline int step(const Instruction& ins, float* s, int n,
                                       const ExpressionInputs& in, const ExpressionTables& tables) {
    switch (ins.op) {
    case Opcode::PushConstant:
        s[n] = ins.value;
        return n + 1;
    case Opcode::PushVariable:
        s[n] = in.variables[ins.arg];
        return n + 1;
    case Opcode::PushChannel: {
        bool bound = false;
        float value = channelValue(in.strandChannels, ins.slot, in.strandIndex, bound);
        // The point channel is tried only if no strand channel is bound to the slot; with neither,
        // the value is 0.
        if (!bound)
            value = channelValue(in.pointChannels, ins.slot, in.pointIndex, bound);
        s[n] = value;
        return n + 1;
    }
    case Opcode::Negate:
        s[n - 1] = -s[n - 1];
        return n;
    case Opcode::Infix:
        s[n - 2] = detail::applyBinaryOperator(ins.arg, s[n - 2], s[n - 1]);
        return n - 1;
    case Opcode::Call:
        return callFunction(ins, s, n, in, tables);
    case Opcode::Select:
        // Both branches have already been computed. A NaN condition differs from 0 and so picks
        // the first.
        s[n - 3] = s[n - 3] != 0.0f ? s[n - 2] : s[n - 1];
        return n - 2;
    case Opcode::NegateVector:
        s[n - 3] = -s[n - 3];
        s[n - 2] = -s[n - 2];
        s[n - 1] = -s[n - 1];
        return n;
    case Opcode::InfixVector: {
        // Here ins.count is a pair of flags, not a number of floats: bit 0 marks a vector on the
        // left, bit 1 one on the right. With 2, a number and a vector, four floats, become three.
        const int rightSize = (ins.count & 2) ? 3 : 1;
        const int leftSize = (ins.count & 1) ? 3 : 1;
        const float* right = s + n - rightSize;
        float* left = s + n - rightSize - leftSize;
        // A number on the left is read for all three components, and left[1] is then right[0], so
        // nothing may be written until all results are ready.
        float r[3];
        for (int i = 0; i < 3; ++i)
            r[i] = detail::applyBinaryOperator(ins.arg, left[leftSize == 3 ? i : 0],
                                               right[rightSize == 3 ? i : 0]);
        left[0] = r[0];
        left[1] = r[1];
        left[2] = r[2];
        return n - rightSize - leftSize + 3;
    }
    case Opcode::SelectVector: {
        // From n - 7 up lie the condition, the first vector and the second; the chosen one moves
        // down to the condition's slot.
        const float* chosen = s[n - 7] != 0.0f ? s + n - 6 : s + n - 3;
        const float x = chosen[0], y = chosen[1], z = chosen[2];
        s[n - 7] = x;
        s[n - 6] = y;
        s[n - 5] = z;
        return n - 4;
    }
    case Opcode::CallEach:
        callEach(ins, s + n - ins.count, in);
        return n + 3 - ins.count;
    case Opcode::Component:
        // ins.arg must be 0 to 2; the chosen component takes the slot of x and the other two are
        // dropped.
        s[n - 3] = s[n - 3 + ins.arg];
        return n - 2;
    case Opcode::Splat:
        s[n] = s[n - 1];
        s[n + 1] = s[n - 1];
        return n + 2;
    default:
        return n;
    }
}

} // namespace

int interpretStep(const Instruction& instruction, float* stack, int depth,
                  const ExpressionInputs& inputs, const ExpressionTables& tables) {
    return step(instruction, stack, depth, inputs, tables);
}

int interpretNumber(std::span<const Instruction> code, const ExpressionInputs& inputs,
                    const ExpressionTables& tables, float& out) {
    float stack[maxStackFloats];
    int depth = 0;
    for (const Instruction& instruction : code)
        depth = step(instruction, stack, depth, inputs, tables);
    if (depth >= 1)
        out = stack[depth - 1];
    return depth;
}

int interpretVector(std::span<const Instruction> code, const ExpressionInputs& inputs,
                    const ExpressionTables& tables, Vec3f& out) {
    float stack[maxStackFloats];
    int depth = 0;
    for (const Instruction& instruction : code)
        depth = step(instruction, stack, depth, inputs, tables);
    if (depth >= 3)
        out = {stack[depth - 3], stack[depth - 2], stack[depth - 1]};
    return depth;
}

} // namespace velloran
