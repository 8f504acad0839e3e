/*
 * Runs compiled expression texts and hand-built instruction lists through the interpreter and
 * compares the results with known values. interpretNumber and interpretVector return the depth
 * left on the stack and write the result through their last argument, so several tests check both.
 * Hand-built code reaches opcodes and stack depths that are awkward to get from a text. The last
 * test runs one compiled program from four threads and expects the same vectors as a serial run.
 */
#include "expression/interpret.h"

#include "compileText.h"
#include "expression/BuiltinFunction.h"
#include "expression/ExpressionInputs.h"
#include "expression/ExpressionTables.h"
#include "expression/callBuiltin.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace velloran {
namespace {

using namespace testing_expression;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Fills variable slot 0, which the texts read as u.
ExpressionInputs withU(float u) {
    ExpressionInputs inputs;
    inputs.variables[0] = u;
    return inputs;
}

// An overflow is cleared in the result, not at the operation: 1e30 * 1e30 becomes infinity, stays
// so after - 1e38 and ends as 0, where clearing the product first would give -1e38. NaN as a
// condition counts as true, while -0 counts as false. % takes the sign of its left side, so -7 % 3
// is -1, and ^ groups from the right, so 2 ^ 3 ^ 2 is 2 ^ 9 = 512.
TEST(Interpret, BadArithmeticGivesZero) {
    const struct {
        const char* text;
        float u;
        float expected;
    } cases[] = {
        {"1 / 0", 0, 0},
        {"5 % 0", 0, 0},
        {"0 / 0", 0, 0},
        {"-1 / 0", 0, 0},
        {"exp(1000)", 0, 0},
        {"(-8) ^ (1 / 3)", 0, 0},
        {"1 / u", nan, 0},
        {"u < 1", nan, 0},
        {"u >= 1", nan, 0},
        {"u != u", nan, 1},
        {"u == u", nan, 0},
        {"u ? 1 : 2", nan, 1},
        {"u ? 1 : 2", 0, 2},
        {"-0 == 0", 0, 1},
        {"-u ? 1 : 2", 0, 2},
        {"7 % -3", 0, 1},
        {"-7 % 3", 0, -1},
        {"2 ^ 3 ^ 2", 0, 512},
        {"1e30 * 1e30 - 1e38", 0, 0},
        {"u * 0", inf, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evaluateText(c.text, withU(c.u)), c.expected) << c.text << " at u " << c.u;
}

// Computing 0 - x would give +0 here, and -0 equals 0 in a comparison, so only signbit shows that
// the sign was flipped. out starts at 1 to prove that it was written.
TEST(Interpret, NegationFlipsTheSignBit) {
    const std::vector<Instruction> code = {push(0), op(Opcode::Negate)};
    float out = 1;
    EXPECT_EQ(interpretNumber(code, {}, {}, out), 1);
    EXPECT_TRUE(std::signbit(out));
    EXPECT_EQ(out, 0.0f);
}

// A number that meets a vector is spread over all three components, as in 10 - P or the branch 4
// of x > 0 ? 4 : N. ~ gives 1 - value, so (1, 2, 3) becomes (0, -1, -2). Indexes count from zero:
// [P.z, N[1], (P + N).y] is (3, 1, 2 + 1).
TEST(Interpret, VectorOperationsWorkPerComponent) {
    ExpressionInputs inputs;
    inputs.variables[2] = 1; // P
    inputs.variables[3] = 2;
    inputs.variables[4] = 3;
    inputs.variables[5] = 3; // N
    inputs.variables[6] = 1;
    inputs.variables[7] = 5;
    const struct {
        const char* text;
        Vec3f expected;
    } cases[] = {
        {"P * 2 + 1", {3, 5, 7}},
        {"10 - P", {9, 8, 7}},
        {"P * N", {3, 2, 15}},
        {"-P", {-1, -2, -3}},
        {"~P", {0, -1, -2}},
        {"max(P, N)", {3, 2, 5}},
        {"clamp(P, 1.5, 2.5)", {1.5f, 2, 2.5f}},
        {"x > 0 ? P : 0", {1, 2, 3}},
        {"x > 5 ? P : 0", {0, 0, 0}},
        {"x > 5 ? 4 : N", {3, 1, 5}},
        {"x > 0 ? 4 : N", {4, 4, 4}},
        {"[P.z, N[1], (P + N).y]", {3, 1, 3}},
    };
    for (const auto& c : cases) {
        const Compiled compiled = compileText(c.text);
        // Stops the test on a text that compiles to a number, since interpretVector writes its
        // output only when enough values are left.
        ASSERT_EQ(compiled.type, detail::ValueType::Vector) << c.text;
        Vec3f out;
        EXPECT_EQ(interpretVector(compiled.program.code, inputs, compiled.program.tables(), out), 3)
            << c.text;
        EXPECT_EQ(out, c.expected) << c.text << ": " << out.x << ", " << out.y << ", " << out.z;
    }
}

// A number is read from the top of the stack, so pushing 1, 2 and 3 gives 3 at depth 3. With too
// few values the output keeps what it held: one value leaves the vector at (9, 9, 9), and empty
// code leaves number at the 3 from the first run.
TEST(Interpret, ResultReadsMatchTheFinalDepth) {
    const std::vector<Instruction> vectorCode = {push(1), push(2), push(3)};
    float number = -1;
    EXPECT_EQ(interpretNumber(vectorCode, {}, {}, number), 3);
    EXPECT_EQ(number, 3);
    Vec3f vector{9, 9, 9};
    EXPECT_EQ(interpretVector(std::vector<Instruction>{push(1)}, {}, {}, vector), 1);
    EXPECT_EQ(vector, (Vec3f{9, 9, 9}));
    EXPECT_EQ(interpretNumber({}, {}, {}, number), 0);
    EXPECT_EQ(number, 3);
}

// The three script opcodes must not touch the stack: 2 stays below 3, and the product 6 is the
// single value left.
TEST(Interpret, ScriptOpcodesAreSkipped) {
    const std::vector<Instruction> code = {push(2),
                                           op(Opcode::Jump),
                                           op(Opcode::StoreRegister),
                                           op(Opcode::CallScript),
                                           push(3),
                                           op(Opcode::Infix, OperatorMultiply)};
    float out = 0;
    EXPECT_EQ(interpretNumber(code, {}, {}, out), 1);
    EXPECT_EQ(out, 6);
}

TEST(Interpret, ChannelsReadTheBindingOfTheirSlot) {
    const std::vector<float> strandValues = {10, 20};
    const std::vector<float> pointValues = {1, 2, 3, 4, 5};
    // Slot 0 a strand channel, slot 1 a point channel, slot 2 bound to neither; slot 3 is a
    // strand channel that also has a point channel of that name.
    const std::vector<const std::vector<float>*> strandChannels = {&strandValues, nullptr, nullptr,
                                                                   &strandValues};
    const std::vector<const std::vector<float>*> pointChannels = {nullptr, &pointValues, nullptr,
                                                                  &pointValues};
    // Runs a lone PushChannel. out starts at -1, so an expected 0 proves that a 0 was pushed and
    // not that nothing was written.
    const auto read = [&](std::uint16_t slot, std::uint64_t strand, std::uint64_t point) {
        ExpressionInputs inputs;
        inputs.strandChannels = &strandChannels;
        inputs.pointChannels = &pointChannels;
        inputs.strandIndex = strand;
        inputs.pointIndex = point;
        const std::vector<Instruction> code = {{.op = Opcode::PushChannel, .slot = slot}};
        float out = -1;
        interpretNumber(code, inputs, {}, out);
        return out;
    };
    // A strand channel is indexed by strandIndex and a point channel by pointIndex:
    // strandValues[1] is 20 and pointValues[4] is 5. Further down, strand 2 and point 5 are each
    // one past the end and read 0.
    EXPECT_EQ(read(0, 1, 4), 20);
    EXPECT_EQ(read(1, 1, 4), 5);
    EXPECT_EQ(read(2, 1, 4), 0);
    EXPECT_EQ(read(0, 2, 4), 0);
    EXPECT_EQ(read(1, 1, 5), 0);
    // pointValues[2] is 3, so a 0 here shows that the strand binding alone decides the slot.
    EXPECT_EQ(read(3, 7, 2), 0) << "a strand channel out of range does not fall to points";
    EXPECT_EQ(read(9, 0, 0), 0) << "a slot beyond the binding";
    float unbound = -1;
    interpretNumber(std::vector<Instruction>{{.op = Opcode::PushChannel}}, {}, {}, unbound);
    EXPECT_EQ(unbound, 0);
}

// Arguments that reach the domain edges of the hot builtins.
const float probeArguments[][3] = {
    {0.5f, 2.0f, -1.5f},        {-0.75f, 0.0f, 3.0f},  {0.0f, -0.0f, 1.0f},  {3.0f, 0.25f, 0.75f},
    {-8.0f, 1.0f / 3.0f, 0.5f}, {1e30f, -1e30f, 0.0f}, {nan, 1.0f, 2.0f},    {1.0f, nan, 0.0f},
    {inf, -inf, 1.0f},          {2.5f, 2.5f, 2.5f},    {-3.5f, 7.0f, -2.0f}, {1.0f, 0.0f, 0.0f}};

TEST(Interpret, HotBuiltinsGiveCallBuiltinsBits) {
    ExpressionInputs inputs;
    inputs.variables[8] = 0.3125f;
    for (int id = 0; id <= 24; ++id) {
        // The count must not exceed three, the number of columns in probeArguments.
        const int arguments =
            id == BuiltinRand ? 1 : (id == BuiltinNoise ? 3 : builtinEntry(id).minArgs);
        for (const auto& args : probeArguments) {
            std::vector<Instruction> code;
            for (int k = 0; k < arguments; ++k)
                code.push_back(push(args[k]));
            code.push_back(op(Opcode::Call, id, arguments, 1));
            float loop = 0;
            ASSERT_EQ(interpretNumber(code, inputs, {}, loop), 1);
            // The interpreter's result is already cleared of non-finite values, so the direct call
            // needs the same step. Bits are compared because == would accept -0 for 0.
            const float direct = finiteOrZero(callBuiltin(id, args, arguments, inputs));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(loop), std::bit_cast<std::uint32_t>(direct))
                << builtinEntry(id).name << "(" << args[0] << ", " << args[1] << ", " << args[2]
                << ")";
        }
    }
}

TEST(Interpret, FiniteOrZeroClearsEveryNonFiniteValue) {
    EXPECT_EQ(finiteOrZero(inf), 0);
    EXPECT_EQ(finiteOrZero(-inf), 0);
    EXPECT_EQ(finiteOrZero(nan), 0);
    // One above the bit pattern of -infinity: a NaN with the sign bit set, which a check by bit
    // range could miss by one.
    EXPECT_EQ(finiteOrZero(std::bit_cast<float>(0xFF800001u)), 0);
    EXPECT_EQ(finiteOrZero(std::numeric_limits<float>::max()), std::numeric_limits<float>::max());
    EXPECT_EQ(finiteOrZero(std::numeric_limits<float>::denorm_min()),
              std::numeric_limits<float>::denorm_min());
}

TEST(ConcurrentInterpret, ThreadsShareOneProgram) {
    const Compiled compiled = compileText(
        "$r = x * x + sin(y * 3); P * $r + choose(u, 1, 2, 3) * hash(u, v) + clamp(N, 0, v)");
    const ExpressionTables tables = compiled.program.tables();
    constexpr std::size_t count = 4096;
    // Depends on i alone, so the serial and threaded runs see equal inputs. Values lie in [0, 1):
    // i = 3 and k = 5 give 98 % 97 = 1, hence 1 / 97.
    const auto inputsOf = [](std::size_t i) {
        ExpressionInputs inputs;
        for (int k = 0; k < expressionVariableCount; ++k)
            inputs.variables[k] =
                static_cast<float>((i * 31 + static_cast<std::size_t>(k)) % 97) / 97.0f;
        return inputs;
    };
    std::vector<Vec3f> serial(count);
    for (std::size_t i = 0; i < count; ++i)
        interpretVector(compiled.program.code, inputsOf(i), tables, serial[i]);
    std::vector<Vec3f> shared(count);
    std::vector<std::thread> threads;
    // Thread t takes t, t + 4, t + 8 and so on, so no two threads write the same element and no
    // lock is needed.
    for (std::size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t i = t; i < count; i += 4)
                interpretVector(compiled.program.code, inputsOf(i), tables, shared[i]);
        });
    // The comparison below reads what the threads wrote, and destroying a std::thread that is
    // still joinable ends the process.
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(shared[i], serial[i]) << i;
}

} // namespace
} // namespace velloran
