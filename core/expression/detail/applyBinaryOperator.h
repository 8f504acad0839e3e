#pragma once

#include "expression/Instruction.h"

#include <cmath>
#include <cstdint>

namespace velloran::detail {

// Operator `op` of Infix and InfixVector, shared by the one-element and the lanes interpreters
// so that both give the same bits. Division and remainder by 0 give 0; an unknown op gives 0.
inline float applyBinaryOperator(std::uint8_t op, float a, float b) {
    switch (op) {
    case OperatorAdd:
        return a + b;
    case OperatorSubtract:
        return a - b;
    case OperatorMultiply:
        return a * b;
    case OperatorDivide:
        return b == 0.0f ? 0.0f : a / b;
    case OperatorPower:
        return static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(b)));
    case OperatorLess:
        return a < b ? 1.0f : 0.0f;
    case OperatorLessEqual:
        return a <= b ? 1.0f : 0.0f;
    case OperatorGreater:
        return a > b ? 1.0f : 0.0f;
    case OperatorGreaterEqual:
        return a >= b ? 1.0f : 0.0f;
    case OperatorEqual:
        return a == b ? 1.0f : 0.0f;
    case OperatorNotEqual:
        return a == b ? 0.0f : 1.0f;
    case OperatorRemainder:
        return b == 0.0f ? 0.0f : std::fmod(a, b);
    default:
        return 0.0f;
    }
}

} // namespace velloran::detail
