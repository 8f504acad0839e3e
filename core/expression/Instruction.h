#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace velloran {

// Opcodes of the float stack machine. A number takes one stack float, a vector three (x lowest).
// 13 to 17 belong to scripts; the expression interpreter skips them.
enum class Opcode : std::uint8_t {
    PushConstant = 0,
    PushVariable = 1,
    PushChannel = 2,
    Negate = 3,
    Infix = 4,
    Call = 5,
    Select = 6,
    NegateVector = 7,
    InfixVector = 8,
    SelectVector = 9,
    CallEach = 10,
    Component = 11,
    Splat = 12,
    LoadRegister = 13,
    StoreRegister = 14,
    Jump = 15,
    JumpIfZero = 16,
    CallScript = 17,
};

// One instruction of compiled expression and script code. Never stored as bytes: the
// interpreters, constant folding and the GPU planner read it field by field.
struct Instruction {
    Opcode op = Opcode::PushConstant;
    // Operator index, variable index, builtin id, component or script builtin kind.
    std::uint8_t arg = 0;
    // Argument floats of a call, operand mask of InfixVector (1 left vector, 2 right vector),
    // register width.
    std::uint8_t count = 0;
    // Floats a call produces: 1, or 3 for a vector.
    std::uint8_t width = 1;
    // Channel-name, curve, ramp or map table index; first register; jump target.
    std::uint16_t slot = 0;
    // The constant of PushConstant; the channel 0 to 4 of a map call.
    float value = 0.0f;

    friend bool operator==(const Instruction&, const Instruction&) = default;
};

// Operator indices of Infix and InfixVector.
enum BinaryOperator : std::uint8_t {
    OperatorAdd = 0,
    OperatorSubtract = 1,
    OperatorMultiply = 2,
    OperatorDivide = 3,
    OperatorPower = 4,
    OperatorLess = 5,
    OperatorLessEqual = 6,
    OperatorGreater = 7,
    OperatorGreaterEqual = 8,
    OperatorEqual = 9,
    OperatorNotEqual = 10,
    OperatorRemainder = 11,
};

// The stack depth the interpreter and every code check rely on.
inline constexpr int maxStackFloats = 128;
// An expression's code once `$` variables are put in.
inline constexpr std::size_t maxExpressionCode = 1048576;

// The depth in floats after the instruction runs at `depth`; unknown opcodes leave it unchanged.
std::int64_t stackDepthAfter(const Instruction& instruction, std::int64_t depth);

// The largest depth reached walking the code from 0 (0 for empty code).
std::int64_t maxStackDepth(std::span<const Instruction> code);

// The operator index of "+", "-", "*", "/", "^", "<", "<=", ">", ">=", "==", "!=" or "%";
// 4294967295 for any other text.
std::uint32_t binaryOperatorIndex(std::string_view text);

} // namespace velloran
