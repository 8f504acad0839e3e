/*
 * Runs compiled field programs through the Field kernel and compares the value of each strand with
 * what the CPU makes of the same expression. An expression is compiled against the fixture's
 * strands, packed into one word buffer with its inputs and strand list, and dispatched, after the
 * Longest kernel if the program needs the longest strand. Other tests write instructions by hand
 * to reach cases such as an empty program, a missing measure or a NaN source. Undefined results
 * must come out as the low end of the map.
 */
#include "kernelFixtures.h"

#include "gpu/FieldProgram.h"
#include "gpu/KernelNames.h"
#include "gpu/LookSlots.h"
#include "gpu/compileFieldProgram.h"
#include "graph/ParamSet.h"
#include "graph/ParamValue.h"
#include "graph/ScalarField.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace velloran::gpu {
namespace {

// An expression value of 0 maps to low and 1 to high. Neither end is 0 or 1, so an unmapped value
// stands out.
constexpr float low = 0.5f;
constexpr float high = 2.0f;
// The values of a program go this far into the mapped values; the words before stay.
constexpr uint32_t valuesOffset = 5;

using test::untouched;

MapRef expressionMap(const std::string& text) {
    MapRef map;
    map.kind = MapSource::expression;
    map.source = text;
    map.min = low;
    map.max = high;
    return map;
}

// Lift has no flag of its own in the program, so it is recognised by its instruction, Shape with
// code 4.
bool readsLift(const FieldProgram& program) {
    return std::any_of(program.code.begin(), program.code.end(), [](const FieldInstruction& i) {
        return i.op == uint32_t(FieldOp::Shape) && i.code == 4;
    });
}

// The constant travels as its bit pattern, since all four parts of an instruction are 32-bit
// words.
FieldInstruction instruction(FieldOp op, uint32_t code = 0, float constant = 0.0f,
                             uint32_t operand = 0) {
    return {uint32_t(op), code, std::bit_cast<uint32_t>(constant), operand};
}

class FieldKernel : public test::KernelTest {
protected:
    // The mapped values the Field kernel writes for the program, after Longest when it reads
    // "longest"; `flags` in place of the program's own (bit 1 shape, 2 longest, 4 source,
    // 8 lift) when given.
    std::vector<float> onGpu(const FieldProgram& program, int flags = -1,
                             const std::vector<float>& sources = {}) {
        const uint64_t count = engine->strandCount;
        // One buffer carries the code, the inputs and the previewed strands in that order, and the
        // block passes the offsets. Seven instructions without inputs fill words 0 to 27 and put
        // both inputsAt and listAt at 28.
        std::vector<uint32_t> words;
        for (const FieldInstruction& i : program.code)
            words.insert(words.end(), {i.op, i.code, i.constant, i.operand});
        const auto inputsAt = static_cast<uint32_t>(words.size());
        for (const float v : program.inputs)
            words.push_back(std::bit_cast<uint32_t>(v));
        const auto listAt = static_cast<uint32_t>(words.size());
        words.insert(words.end(), program.previewed.begin(), program.previewed.end());
        // The extra word keeps the buffer from being empty when the program has no code, inputs or
        // strands.
        words.push_back(0);
        uploadWords(slot::fieldPrograms, words);
        // Filling the buffer with a marker lets the check below notice a write in front of the
        // values.
        uploadWords(slot::fields, std::vector<uint32_t>(valuesOffset + count, untouched));
        // Field reads what Longest leaves in its slot, so this dispatch has to come first.
        if (program.readsLongest) {
            engine->reserveBuffer(slot::longest, 16);
            LookBlock block;
            block.strandCount = static_cast<uint32_t>(count);
            block.aux = {listAt, static_cast<uint32_t>(program.previewed.size()), 0, 0};
            LookBindings bindings;
            bindings.in = slot::points;
            bindings.out = slot::longest;
            bindings.aux0 = slot::fieldPrograms;
            run(kernel::Longest, block, bindings);
        }
        if (!sources.empty())
            uploadFloats(slot::influence, sources);
        LookBlock block;
        block.strandCount = static_cast<uint32_t>(count);
        // A negative flags derives the bits from the program: one that reads the shape and the
        // longest strand gets 1 | 2 = 3. Passing a value lets a test withhold something the
        // program reads.
        block.flag[0] = flags >= 0
                            ? static_cast<uint32_t>(flags)
                            : (program.readsShape ? 1u : 0u) | (program.readsLongest ? 2u : 0u) |
                                  (program.readsSource ? 4u : 0u) | (readsLift(program) ? 8u : 0u);
        block.flag[1] = valuesOffset;
        block.aux = {0, static_cast<uint32_t>(program.code.size()), inputsAt, program.inputCount};
        block.value2 = {program.low, program.high, 0.0f, 0.0f};
        LookBindings bindings;
        bindings.in = slot::points;
        bindings.out = slot::fields;
        bindings.aux0 = slot::fieldPrograms;
        // A binding of -1 leaves the input out.
        bindings.aux1 = sources.empty() ? -1 : slot::influence;
        bindings.aux2 = program.readsLongest ? slot::longest : -1;
        run(kernel::Field, block, bindings);
        const std::vector<uint32_t> made = readWords(slot::fields, valuesOffset + count);
        for (uint32_t k = 0; k < valuesOffset; ++k)
            EXPECT_EQ(made[k], untouched) << "word " << k << " before the values";
        std::vector<float> values(count);
        for (uint64_t s = 0; s < count; ++s)
            values[s] = std::bit_cast<float>(made[valuesOffset + s]);
        return values;
    }

    std::shared_ptr<const FieldProgram> compiled(const std::string& text) {
        const MapRef map = expressionMap(text);
        FieldAnalysis analysis;
        // The analysis merely points at the local map, so both must live until the compile
        // returns.
        analysis.map = &map;
        std::string reason;
        auto program = compileFieldProgram(analysis, *strands, reason);
        EXPECT_NE(program, nullptr) << text << ": " << reason;
        return program;
    }

    // The param's per-strand values as the CPU maps the expression.
    std::vector<float> onCpu(const std::string& text) {
        ParamSet params;
        params.set("amount", expressionMap(text));
        ScalarField field(params, "amount", nullptr, nullptr);
        // The field is validated against these strands before values are read from it.
        field.validate(*strands);
        std::vector<float> values(strands->strandCount());
        for (uint64_t s = 0; s < values.size(); ++s)
            values[s] = field.atStrand(*strands, s);
        return values;
    }

    std::vector<float> compiledOnGpu(const std::string& text) {
        const auto program = compiled(text);
        // The expectation in compiled() does not stop the test, so a null program can arrive here.
        // The filler keeps the strand count, which lets the caller's comparison go on.
        return program ? onGpu(*program) : std::vector<float>(engine->strandCount, -1.0f);
    }
};

void expectStrandValuesNear(const std::vector<float>& gpu, const std::vector<float>& cpu,
                            const std::string& label) {
    // Guards the indexing below; the assertion leaves this helper but not the test that called it.
    ASSERT_EQ(gpu.size(), cpu.size()) << label;
    for (std::size_t s = 0; s < gpu.size(); ++s)
        EXPECT_NEAR(gpu[s], cpu[s], 1e-5f * std::max(1.0f, std::abs(cpu[s])))
            << label << ": strand " << s;
}

TEST_F(FieldKernel, ProgramsGiveTheCpuExpressionValues) {
    const char* expressions[] = {
        "length*2",
        "reach / length + straightness",
        "lift",
        "tipx + tipy * tipz",
        "longest - length",
        "length > 0.5 ? tipx : -tipz",
        "sin(length) + cos(reach) * atan2(tipx, tipz + 0.1) + tan(0.3 * tipy)",
        "asin(tipy) + acos(tipz * 2) + asin(tipz) + acos(0.5 * tipy) + atan(tipx) + radians(tipx * "
        "90) + degrees(reach)",
        "clamp(tipx, 0.5, 0.2) + smoothstep(0, 1, reach) + fit(length, 0, 2, 1, 3) + "
        "linearstep(0.1, 0.9, straightness)",
        "mod(tipy, 0.3) + round(tipx * 3) + trunc(-tipz * 7) + sign(tipz - 0.1) + "
        "fract(tipy * 5) + floor(tipy * 4) + ceil(tipz * 3)",
        "bias(straightness, 0.3) + gain(straightness, 0.7) + gamma(length + 0.1, 2.2)",
        "sqrt(tipx - 1) + log(tipz) + exp(-length) + abs(tipx - 2)",
        "length ^ 2 + pow(tipx - 3, 3) + min(tipx, tipz) + max(reach, 0.2) + step(0.5, length)",
        "mix(tipx, tipy, 0.3) + lerp(tipz, 1, reach)",
        "(tipx < 0.5) + (tipy <= 0.3) + (tipz > 0.1) + (length >= 1) + (reach == length) + "
        "(tipx != tipy)",
        "index * 0.01 + nx + y",
    };
    for (const char* text : expressions)
        expectStrandValuesNear(compiledOnGpu(text), onCpu(text), text);
}

TEST_F(FieldKernel, UndefinedResultsGiveTheLowValue) {
    // A division by zero, a root of -2, an overflow past the float range and infinity minus
    // infinity. Where tipy is 0 the products are 0 or undefined, and both give low.
    const char* expressions[] = {
        "tipx / 0",
        "pow(length * 0 - 2, 0.5)",
        "tipy * 1e30 * 1e30",
        "tipy * 1e30 * 1e30 - tipy * 1e30 * 1e30",
    };
    for (const char* text : expressions) {
        const std::vector<float> made = compiledOnGpu(text);
        for (uint64_t s = 0; s < made.size(); ++s)
            ASSERT_EQ(made[s], low) << text << ": strand " << s;
        expectStrandValuesNear(made, onCpu(text), text);
    }
    // A program without instructions leaves no result to map, which counts as undefined.
    FieldProgram nothing;
    nothing.low = low;
    nothing.high = high;
    const std::vector<float> empty = onGpu(nothing);
    for (uint64_t s = 0; s < empty.size(); ++s)
        ASSERT_EQ(empty[s], low) << "empty program: strand " << s;
}

TEST_F(FieldKernel, LiftIsOneAlongTheRootNormalAndZeroWithoutReach) {
    const std::vector<float> made = compiledOnGpu("lift");
    EXPECT_EQ(made[test::fixture::upright], high);
    // A strand whose tip comes back to its root has no direction to measure, so lift falls to 0
    // instead of dividing by a zero reach.
    EXPECT_EQ(made[test::fixture::returning], low);
    EXPECT_EQ(made[test::fixture::onePoint], low);
}

TEST_F(FieldKernel, LongestNeedsTheMeasuresAndSurvivesEmptyStrands) {
    FieldProgram longest;
    longest.code = {instruction(FieldOp::Shape, 1)};
    // The maximum runs over these strands alone, yet every strand of the set receives it,
    // including those not listed.
    longest.previewed = {2, 4, 8};
    longest.readsShape = true;
    longest.readsLongest = true;
    const std::vector<float> both = onGpu(longest);
    // The default range leaves the value as it is, so it can be compared with the plain length.
    const float expected = std::max({polylineLength(strands->strandPoints(2), 16),
                                     polylineLength(strands->strandPoints(4), 21),
                                     polylineLength(strands->strandPoints(8), 30)});
    for (uint64_t s = 0; s < both.size(); ++s)
        ASSERT_NEAR(both[s], expected, 1e-5f * expected) << "strand " << s;
    // Confirms that the fixture really has a strand without points, so the loop above covered one.
    EXPECT_EQ(strands->strandPointCount(test::fixture::empty), 0u);
    // Without the measures bit "longest" stays 0 although Longest wrote it.
    const std::vector<float> without = onGpu(longest, 2);
    for (uint64_t s = 0; s < without.size(); ++s)
        ASSERT_EQ(without[s], 0.0f) << "strand " << s;
}

TEST_F(FieldKernel, SourceValuesAndSelectionReadAsWritten) {
    std::vector<float> sources(engine->strandCount);
    for (std::size_t s = 0; s < sources.size(); ++s)
        sources[s] = s % 3 == 0 ? 0.0f : 0.1f * static_cast<float>(s);
    // Strand 7 would otherwise hold 0.7, since 7 is not a multiple of 3.
    sources[7] = std::numeric_limits<float>::quiet_NaN();
    // source != 0 (NaN too) ? source * 2 : -1, mapped onto [0, 1].
    FieldProgram program;
    // Select takes three values, pushed in the order condition, result if true, result if false.
    // For strand 4 these are 0.4, 0.4 * 2 = 0.8 and -1, giving 0.8; for strand 3 the source is 0,
    // so -1 is taken.
    program.code = {instruction(FieldOp::Source),
                    instruction(FieldOp::Source),
                    instruction(FieldOp::Constant, 0, 2.0f),
                    instruction(FieldOp::Binary, 2),
                    instruction(FieldOp::Constant, 0, 1.0f),
                    instruction(FieldOp::Negate),
                    instruction(FieldOp::Select)};
    program.readsSource = true;
    const std::vector<float> made = onGpu(program, -1, sources);
    for (std::size_t s = 0; s < made.size(); ++s) {
        // Strand 7 must be tested first: NaN != 0 is true, so it selects NaN * 2, which is
        // undefined and becomes the low value 0. The -1 survives although it lies below the range,
        // so the mapping does not clamp.
        const float expected = s == 7 ? 0.0f : (sources[s] != 0.0f ? sources[s] * 2.0f : -1.0f);
        ASSERT_EQ(made[s], expected) << "strand " << s;
    }
}

} // namespace
} // namespace velloran::gpu
