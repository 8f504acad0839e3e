/*
 * Checks which instruction lists can be reduced to a constant and what comes out. Texts are
 * compiled first and folded for a wanted width of one or three floats; code that reads an input,
 * or whose result has another width, has to be refused. Hand-made lists then probe the stack's
 * limits.
 */
#include "expression/detail/foldConstant.h"

#include "compileText.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

using namespace testing_expression;

TEST(FoldConstant, FoldsConstantCodeOfTheWantedWidth) {
    const struct {
        const char* text;
        int width;
        bool folds;
        Vec3f value;
    } cases[] = {
        {"1 + 2", 1, true, {3, 0, 0}},
        {"1 / 0", 1, true, {0, 0, 0}},
        {"1e30 * 1e30", 1, true, {0, 0, 0}},
        {"sqrt(16) + clamp(5, 0, 1) + pi * 0", 1, true, {5, 0, 0}},
        {"[1, 2, 3]", 3, true, {1, 2, 3}},
        {"[1, 2, 3] * 2 - 1", 3, true, {1, 3, 5}},
        {"[1, 2, 3]", 1, false, {}},
        {"1", 3, false, {}},
        {"u + 1", 1, false, {}},
        {"density", 1, false, {}},
        {"rand(1)", 1, false, {}},
        {"rand(1, 2)", 1, false, {}},
        {"curve(0.5, 0, 0, 1, 1, 1, 1)", 1, false, {}},
        {"map(\"m\")", 1, false, {}},
    };
    for (const auto& c : cases) {
        const Compiled compiled = compileText(c.text);
        // Starting from -1 shows that a result was written: division by zero and overflow (1e30 *
        // 1e30) fold to 0, which a zeroed array would hide.
        float out[3] = {-1, -1, -1};
        EXPECT_EQ(detail::foldConstant(compiled.program.code, out, c.width), c.folds) << c.text;
        if (!c.folds)
            continue;
        EXPECT_EQ(out[0], c.value.x) << c.text;
        if (c.width == 3) {
            EXPECT_EQ(out[1], c.value.y) << c.text;
            EXPECT_EQ(out[2], c.value.z) << c.text;
        }
    }
}

TEST(FoldConstant, CodeBeyondTheStackDoesNotFold) {
    // n pushes followed by n - 1 additions hold n floats at the peak and leave one, the sum n. So
    // 128 just fits and 129 doesn't.
    const auto pushesThenSums = [](int pushes) {
        std::vector<Instruction> code(static_cast<std::size_t>(pushes), push(1));
        code.insert(code.end(), static_cast<std::size_t>(pushes - 1),
                    op(Opcode::Infix, OperatorAdd));
        return code;
    };
    float out = 0;
    EXPECT_TRUE(detail::foldConstant(pushesThenSums(128), &out, 1));
    EXPECT_EQ(out, 128);
    EXPECT_FALSE(detail::foldConstant(pushesThenSums(129), &out, 1));
    // The operator comes before its operands, so there is nothing to take from the stack.
    const std::vector<Instruction> underflow = {op(Opcode::Infix, OperatorAdd), push(1)};
    EXPECT_FALSE(detail::foldConstant(underflow, &out, 1));
}

} // namespace
} // namespace velloran
