/*
 * Compiles mapped parameters into small stack programs and checks the instructions, the per-strand
 * inputs and the flags that say what a program reads. The compiled helpers wrap a map in a
 * FieldAnalysis over three upright strands and hand it to compileFieldProgram, which returns null
 * and a reason when it refuses. expressionOf builds expressions of an exact size, so the limits of
 * 256 instructions and stack depth 16 can be met and then passed by one.
 */
#include "gpu/compileFieldProgram.h"

#include "gpuFixtures.h"
#include "graph/ParamValue.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <bit>

namespace velloran::gpu {
namespace {

MapRef expressionMap(const std::string& text) {
    MapRef map;
    map.kind = MapSource::expression;
    map.source = text;
    // The range differs from 0 to 1 so that a test can recognise it as the program's low and high.
    map.min = 0.5f;
    map.max = 2.0f;
    return map;
}

std::shared_ptr<const FieldProgram> compiled(const MapRef& map, std::string& reason) {
    const auto strands = gputest::upright({4, 3, 5});
    FieldAnalysis analysis;
    // The analysis keeps only a pointer to the map, so the map must outlive the compile call. A
    // temporary passed by the caller does, since it lives to the end of the full expression.
    analysis.map = &map;
    return compileFieldProgram(analysis, *strands, reason);
}

std::shared_ptr<const FieldProgram> compiled(const std::string& text) {
    std::string reason;
    return compiled(expressionMap(text), reason);
}

// `depth` nested additions of u, then `pairs` more "+ u", negated `negations` times.
std::string expressionOf(int depth, int pairs, int negations) {
    // The nesting is on the right, so all depth operands are on the stack before the first
    // addition. The program has 2 * depth - 1 + 2 * pairs + negations instructions: for (16, 112,
    // 1) that is 31 + 224 + 1 = 256.
    std::string text = "u";
    for (int i = 1; i < depth; ++i)
        text = "u+(" + text + ")";
    for (int i = 0; i < pairs; ++i)
        text += "+u";
    for (int i = 0; i < negations; ++i)
        text = "-(" + text + ")";
    return text;
}

TEST(CompileFieldProgramTest, LengthTimesTwoReadsTheMovedShape) {
    const auto program = compiled("length*2");
    ASSERT_NE(program, nullptr);
    // The program is in postfix order: push the length, push 2, multiply. The length comes from a
    // Shape instruction that reads the strand as it is now, so no per-strand input is stored.
    ASSERT_EQ(program->code.size(), 3u);
    EXPECT_EQ(program->code[0].op, uint32_t(FieldOp::Shape));
    EXPECT_EQ(program->code[0].code, 0u);
    EXPECT_EQ(program->code[1].op, uint32_t(FieldOp::Constant));
    EXPECT_EQ(std::bit_cast<float>(program->code[1].constant), 2.0f);
    EXPECT_EQ(program->code[2].op, uint32_t(FieldOp::Binary));
    EXPECT_EQ(program->code[2].code, 2u);
    EXPECT_EQ(program->inputCount, 0u);
    EXPECT_TRUE(program->inputs.empty());
    EXPECT_TRUE(program->readsShape);
    EXPECT_FALSE(program->readsLongest);
    EXPECT_EQ(program->low, 0.5f);
    EXPECT_EQ(program->high, 2.0f);
}

TEST(CompileFieldProgramTest, LiftRegistersTheRootNormalFirst) {
    const auto program = compiled("lift + nx + z");
    ASSERT_NE(program, nullptr);
    // Lift needs the root normal, which takes inputs 0 to 2 before nx is reached. nx then reuses
    // input 0, and z becomes input 3.
    EXPECT_EQ(program->inputCount, 4u);
    ASSERT_EQ(program->code.size(), 5u);
    EXPECT_EQ(program->code[0].op, uint32_t(FieldOp::Shape));
    EXPECT_EQ(program->code[0].code, 4u);
    EXPECT_EQ(program->code[1].op, uint32_t(FieldOp::Input));
    EXPECT_EQ(program->code[1].operand, 0u);
    EXPECT_EQ(program->code[3].op, uint32_t(FieldOp::Input));
    EXPECT_EQ(program->code[3].operand, 3u);
    // The inputs are stored strand by strand, four values for each of the three strands, so z of
    // strand s is at s * 4 + 3.
    ASSERT_EQ(program->inputs.size(), 3u * 4u);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(program->inputs[s * 4 + 3], 0.0f) << s; // roots at z 0
}

TEST(CompileFieldProgramTest, LongestListsEveryStrandWithoutPreviewChannel) {
    const auto program = compiled("length/longest");
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->readsLongest);
    // Without a preview channel every strand takes part in finding the longest, so the list holds
    // all three indices.
    EXPECT_EQ(program->previewed, (std::vector<uint32_t>{0, 1, 2}));
}

TEST(CompileFieldProgramTest, Refusals) {
    // The last two go over one limit each: 17 nested operands need a stack of 17, and a second
    // negation makes 257 instructions. With one negation less the same expression compiles.
    for (const std::string& text : {std::string("length % 2"), std::string("hypot(length, 1)"),
                                    expressionOf(17, 0, 0), expressionOf(16, 112, 2)}) {
        EXPECT_EQ(compiled(text), nullptr) << text;
    }
    EXPECT_NE(compiled(expressionOf(16, 112, 1)), nullptr);
    std::string reason;
    MapRef texture;
    texture.kind = MapSource::texture;
    texture.source = "x.png";
    EXPECT_EQ(compiled(texture, reason), nullptr);
    EXPECT_FALSE(reason.empty());
}

TEST(CompileFieldProgramTest, ExpressionSizeAtTheLimits) {
    std::string reason;
    const auto atLimit = compiled(expressionMap(expressionOf(16, 112, 1)), reason);
    ASSERT_NE(atLimit, nullptr) << reason;
    EXPECT_EQ(atLimit->code.size(), 256u);
    EXPECT_EQ(atLimit->stackDepth, 16u);
    // The expression names u 128 times, yet it is registered as a single input.
    EXPECT_EQ(atLimit->inputCount, 1u);
}

TEST(CompileFieldProgramTest, AGuideLayerMapIsOneSourceRead) {
    MapRef layer;
    layer.kind = MapSource::guide;
    layer.source = "clumps";
    std::string reason;
    const auto program = compiled(layer, reason);
    ASSERT_NE(program, nullptr);
    // A guide layer needs no arithmetic: one Source instruction leaves its value on the stack,
    // hence the depth of 1.
    ASSERT_EQ(program->code.size(), 1u);
    EXPECT_EQ(program->code[0].op, uint32_t(FieldOp::Source));
    EXPECT_EQ(program->stackDepth, 1u);
    EXPECT_TRUE(program->readsSource);
}

} // namespace
} // namespace velloran::gpu
