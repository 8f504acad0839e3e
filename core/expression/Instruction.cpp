/*
 * Works out how each instruction moves the float stack, so that one walk over the code gives its
 * peak depth without running it, and turns operator text into the index used by infix
 * instructions.
 */
#include "expression/Instruction.h"

#include <algorithm>
#include <array>

namespace velloran {

std::int64_t stackDepthAfter(const Instruction& instruction, std::int64_t depth) {
    switch (instruction.op) {
    case Opcode::PushConstant:
    case Opcode::PushVariable:
    case Opcode::PushChannel:
        return depth + 1;
    case Opcode::Infix:
        return depth - 1;
    case Opcode::Call:
    case Opcode::CallScript:
        return depth + instruction.width - instruction.count;
    case Opcode::Select:
        return depth - 2;
    case Opcode::InfixVector:
        // Each operand takes 3 floats if its mask bit is set, else 1, and the result takes 3: with
        // count 1, depth 4 becomes 4 - 3 - 1 + 3 = 3.
        return depth - ((instruction.count & 1) ? 3 : 1) - ((instruction.count & 2) ? 3 : 1) + 3;
    case Opcode::SelectVector:
        // A condition float and two vectors, 7 floats, become one vector of 3.
        return depth - 4;
    case Opcode::CallEach:
        return depth + 3 - instruction.count;
    case Opcode::Component:
        return depth - 2;
    case Opcode::Splat:
        return depth + 2;
    case Opcode::LoadRegister:
        return depth + instruction.count;
    case Opcode::StoreRegister:
        return depth - instruction.count;
    case Opcode::JumpIfZero:
        return depth - 1;
    case Opcode::Negate:
    case Opcode::NegateVector:
    case Opcode::Jump:
        return depth;
    }
    return depth;
}

std::int64_t maxStackDepth(std::span<const Instruction> code) {
    std::int64_t depth = 0;
    std::int64_t deepest = 0;
    for (const Instruction& instruction : code) {
        // The walk follows code order, so a jump counts only for its own effect on the depth.
        depth = stackDepthAfter(instruction, depth);
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

std::uint32_t binaryOperatorIndex(std::string_view text) {
    // The position here is the returned index, so the order must match BinaryOperator.
    static constexpr std::array<std::string_view, 12> operators = {
        "+", "-", "*", "/", "^", "<", "<=", ">", ">=", "==", "!=", "%"};
    const auto found = std::find(operators.begin(), operators.end(), text);
    if (found == operators.end())
        return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(found - operators.begin());
}

} // namespace velloran
