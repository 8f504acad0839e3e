/*
 * Runs the Affect kernel on test strands and a moved copy of them, and compares the blend with the
 * CPU's affectBlend or with values worked out in the test. The fixture makes the moved copy once
 * per test. The kernel reads the made points or widths from the slot it then writes the blend to,
 * so that slot is filled anew before a run.
 */
#include "kernelFixtures.h"

#include "../../operators/tests/operatorFixtures.h"
#include "MappedMode.h"
#include "gpu/KernelNames.h"
#include "gpu/LookSlots.h"
#include "graph/ParamSet.h"
#include "graph/ScalarField.h"
#include "graph/affectBlend.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace velloran::gpu {
namespace {

// Every ordered comparison with NaN is false, which the expected values below rely on.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

using test::Mapped;
using test::untouched;

// One weighting to test. With a map, the affect and the mapped weights are both in play.
struct AffectCase {
    const char* label;
    float affect;
    Mapped mapped;
};

// Whole, none, between, NaN and out-of-range weights in turn.
std::vector<float> affects(const StrandSet& strands, Mapped mapped) {
    // Seven values, so entry 3 is NaN, entry 4 is 1.7 and entry 7 starts again at 1. A strand or
    // point keeps its weight on both the CPU and the GPU because both call this function.
    const float cycle[] = {1.0f, 0.0f, 0.4f, nan, 1.7f, -0.3f, 0.25f};
    const uint64_t count =
        mapped == Mapped::perPoint ? strands.pointCount() : strands.strandCount();
    std::vector<float> values(count);
    for (uint64_t k = 0; k < count; ++k)
        values[k] = cycle[k % std::size(cycle)];
    return values;
}

// The field goes under the same name as the number, so the blend sees the map and the affect
// together, as the kernel does through its block.
std::shared_ptr<const StrandSet> cpuBlend(const std::shared_ptr<const StrandSet>& input,
                                          const std::shared_ptr<const StrandSet>& result,
                                          const AffectCase& c) {
    ParamSet params;
    params.set("affect", double(c.affect));
    if (c.mapped != Mapped::none)
        params.setField("affect", std::make_shared<test::TableField>(affects(*input, c.mapped),
                                                                     c.mapped == Mapped::perPoint,
                                                                     input->offsets.get()));
    ScalarField field(params, "affect", nullptr, nullptr);
    return affectBlend(input, result, field);
}

class AffectKernel : public test::KernelTest {
protected:
    // The field word is 1 for weights per strand and 2 for weights per point; it must agree with
    // the count of floats uploaded to the fields slot.
    LookBlock affectBlock(const AffectCase& c) {
        LookBlock block = nodeBlock();
        block.value[0] = c.affect;
        if (c.mapped != Mapped::none) {
            uploadFloats(slot::fields, affects(*strands, c.mapped));
            block.field = {c.mapped == Mapped::perPoint ? 2u : 1u, 0, 0, 0};
        }
        return block;
    }

    // The points made (the moved strands) blended back toward the uploaded ones.
    std::vector<Vec3f> pointsOnGpu(const AffectCase& c) {
        // The run overwrites this slot with the blend. Without a new upload, a second call in the
        // same test would blend the former output instead of the made points.
        uploadPoints(slot::scratch0, *made);
        LookBlock block = affectBlock(c);
        // Asks for the points to be blended; the width test leaves this flag alone and finds no
        // point written.
        block.flag[2] = 1;
        LookBindings bindings;
        bindings.in = slot::points;
        bindings.out = slot::scratch0;
        run(kernel::Affect, block, bindings);
        return readPoints(slot::scratch0);
    }

    void SetUp() override {
        KernelTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the strands could be dereferenced while still null.
        if (!HasFatalFailure())
            made = test::movedStrands(*strands);
    }

    std::shared_ptr<const StrandSet> made;
};

TEST_F(AffectKernel, PointsBlendAsTheCpuAffect) {
    const AffectCase cases[] = {
        {"affect 0.4", 0.4f, Mapped::none},
        {"mapped per strand", 1.0f, Mapped::perStrand},
        {"mapped per strand, scaled", 0.5f, Mapped::perStrand},
        {"mapped per point", 1.0f, Mapped::perPoint},
    };
    // The case with affect 0.5 and a map shows that the two are combined; at affect 1 a kernel
    // that ignored the number would still pass.
    for (const AffectCase& c : cases)
        test::expectPointsNear(*strands, pointsOnGpu(c), cpuBlend(strands, made, c)->points.get(),
                               c.label);
}

TEST_F(AffectKernel, OneKeepsTheResultAndZeroOrNaNRestoreTheInputExactly) {
    test::expectPointsEqual(*strands, pointsOnGpu({"affect 1", 1.0f, Mapped::none}),
                            made->points.get(), "affect 1");
    test::expectPointsEqual(*strands, pointsOnGpu({"affect 0", 0.0f, Mapped::none}),
                            strands->points.get(), "affect 0");
    test::expectPointsEqual(*strands, pointsOnGpu({"affect NaN", nan, Mapped::none}),
                            strands->points.get(), "affect NaN");
    // Per strand: whole strands keep the result, none and NaN ones get the input back.
    const std::vector<Vec3f> mapped = pointsOnGpu({"mapped", 1.0f, Mapped::perStrand});
    const std::vector<float> weights = affects(*strands, Mapped::perStrand);
    // Starting from the kernel's own output makes the strands of weight 0.4 and 0.25 compare equal
    // to themselves. Their blend is left to the test above, which allows for rounding.
    std::vector<Vec3f> expected = mapped;
    for (uint64_t s = 0; s < strands->strandCount(); ++s) {
        const bool whole = weights[s] >= 1.0f;
        // The negated comparison takes in NaN as well as 0 and -0.3; a plain test for <= 0 would
        // miss NaN.
        const bool none = !(weights[s] > 0.0f);
        // The points of strand s run from its offset up to, not including, the next strand's.
        for (uint64_t p = strands->offsets.get()[s]; p < strands->offsets.get()[s + 1]; ++p) {
            if (whole)
                expected[p] = made->points.get()[p];
            if (none)
                expected[p] = strands->points.get()[p];
        }
    }
    test::expectPointsEqual(*strands, mapped, expected, "whole and none strands");
}

TEST_F(AffectKernel, ATieChannelMapsItsValuesOntoTheAffect) {
    // The channel has one value per point, running through 0, 0.25, 0.5, 0.75 and 1.
    std::vector<float> channel(engine->pointCount);
    for (std::size_t p = 0; p < channel.size(); ++p)
        channel[p] = static_cast<float>(p % 5) / 4.0f;
    uploadFloats(slot::scratch1, channel);
    uploadPoints(slot::scratch0, *made);
    LookBlock block = nodeBlock();
    // The affect, then the values that channel 0 and channel 1 map to. Channel 0 weighs 0.2 x 0.8
    // = 0.16 and channel 0.5 weighs 0.65 x 0.8 = 0.52.
    block.value = {0.8f, 0.2f, 1.1f, 0.0f};
    // Makes the kernel take its weights through the channel bound as aux0.
    block.flag[0] = 1;
    block.flag[2] = 1;
    LookBindings bindings;
    bindings.in = slot::points;
    bindings.out = slot::scratch0;
    bindings.aux0 = slot::scratch1;
    run(kernel::Affect, block, bindings);
    std::vector<Vec3f> expected(engine->pointCount);
    for (std::size_t p = 0; p < expected.size(); ++p) {
        // A channel value of 1 weighs 1.1 x 0.8.
        const float m = std::clamp((0.2f + 0.9f * channel[p]) * 0.8f, 0.0f, 1.0f);
        const Vec3f was = strands->points.get()[p];
        expected[p] = was + (made->points.get()[p] - was) * m;
    }
    test::expectPointsNear(*strands, readPoints(slot::scratch0), expected, "tie channel");
}

TEST_F(AffectKernel, AWidthNodesAffectBlendsOnlyWidths) {
    const auto widthOp = optest::makeOperator("Width", {{"width", 0.03}});
    const auto widened = optest::evaluateOn(*widthOp, strands);
    uploadFloats(slot::madeWidths, widened->widths.get());
    // Filled with a marker word, three per point, so that any write to the points' output shows up
    // in the count at the end.
    uploadWords(slot::scratch2, std::vector<uint32_t>(3 * engine->pointCount, untouched));
    const AffectCase c{"width affect", 1.0f, Mapped::perPoint};
    LookBlock block = affectBlock(c);
    // Asks for widths, while the points' flag stays as the node block has it.
    block.flag[1] = 1;
    LookBindings bindings;
    bindings.in = slot::points;
    bindings.out = slot::scratch2;
    // Holds the made widths before the run and the blended ones after it; the input widths come in
    // through aux1.
    bindings.out2 = slot::madeWidths;
    bindings.aux1 = slot::widths;
    run(kernel::Affect, block, bindings);

    const auto cpu = cpuBlend(strands, widened, c);
    test::expectValuesNear(*strands, readFloats(slot::madeWidths, engine->pointCount),
                           cpu->widths.get(), "widths");
    test::expectPointsEqual(*strands, cpu->points.get(), strands->points.get(), "CPU points");
    const std::vector<uint32_t> out = readWords(slot::scratch2, 3 * engine->pointCount);
    EXPECT_EQ(std::count(out.begin(), out.end(), untouched), static_cast<long>(out.size()))
        << "the points' output is never written";
}

} // namespace
} // namespace velloran::gpu
