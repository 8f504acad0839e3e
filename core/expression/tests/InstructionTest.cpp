/*
 * Checks the stack depth after each instruction of small hand-written sequences, the peak depth of
 * a whole sequence, and the index that an operator's text maps to.
 */
#include "expression/Instruction.h"

#include "compileText.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

using namespace testing_expression;

// Starts from an empty stack and feeds each result into the next step, so entry k is the depth
// after instruction k.
std::vector<std::int64_t> depthsAlong(const std::vector<Instruction>& code) {
    std::vector<std::int64_t> depths;
    std::int64_t depth = 0;
    for (const Instruction& instruction : code)
        depths.push_back(depth = stackDepthAfter(instruction, depth));
    return depths;
}

TEST(Instruction, StackDepthFollowsTheOpcodes) {
    EXPECT_EQ(depthsAlong({push(1), push(2), op(Opcode::Infix, OperatorAdd)}),
              (std::vector<std::int64_t>{1, 2, 1}));
    EXPECT_EQ(depthsAlong({variable(2), variable(3), variable(4), push(1),
                           op(Opcode::InfixVector, OperatorAdd, 1)}),
              (std::vector<std::int64_t>{1, 2, 3, 4, 3}));
    // A vector op a vector, a splat, a vector select and a component.
    EXPECT_EQ(depthsAlong({push(1), push(1), push(1), push(2), op(Opcode::Splat),
                           op(Opcode::InfixVector, OperatorMultiply, 3), push(0), op(Opcode::Splat),
                           op(Opcode::SelectVector), op(Opcode::Component)}),
              (std::vector<std::int64_t>{1, 2, 3, 4, 6, 3, 4, 6, 2, 0}));
    // The last two numbers of a Call are values taken and values left: 3 - 3 + 1 = 1, then 1 - 0 +
    // 3 = 4.
    EXPECT_EQ(depthsAlong({push(1), push(2), push(3), op(Opcode::Call, 21, 3, 1),
                           op(Opcode::Call, 108, 0, 3), op(Opcode::CallEach, 0, 3, 3)}),
              (std::vector<std::int64_t>{1, 2, 3, 1, 4, 4}));
    EXPECT_EQ(maxStackDepth(std::vector<Instruction>{push(1), push(2), op(Opcode::Select)}), 2);
    EXPECT_EQ(maxStackDepth({}), 0);
}

TEST(Instruction, BinaryOperatorIndices) {
    // A text's position here is its expected index, from 0 for "+" to 11 for "%".
    const char* texts[] = {"+", "-", "*", "/", "^", "<", "<=", ">", ">=", "==", "!=", "%"};
    for (std::uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(binaryOperatorIndex(texts[i]), i) << texts[i];
    // Unknown texts give the largest 32-bit value; "**" shows that a known first character is not
    // enough.
    EXPECT_EQ(binaryOperatorIndex("**"), 4294967295u);
    EXPECT_EQ(binaryOperatorIndex(""), 4294967295u);
    EXPECT_EQ(binaryOperatorIndex("&&"), 4294967295u);
}

} // namespace
} // namespace velloran
