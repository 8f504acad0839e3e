/*
 * Runs the Length kernel and compares it with the CPU Length operator, or with a second kernel run
 * whose result must be the same. A LengthCase goes through onGpu and onCpu, which translate the
 * same numbers into a block with field words and into operator parameters, so a setting added to
 * one has to be added to the other. The later tests pin down the limits: shares above 1, shares of
 * zero or below, and a trim range of zero.
 */
#include "kernelFixtures.h"

#include "../../operators/tests/operatorFixtures.h"
#include "gpu/KernelNames.h"
#include "gpu/LookKind.h"
#include "gpu/LookSlots.h"
#include "graph/ParamSet.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran::gpu {
namespace {

struct LengthCase {
    const char* label;
    float keep;
    float fraction;
    float trimMin;
    float trimMax;
    long long seed;
    bool mapped; // keep and fraction mapped per strand
};

// Per strand: a spread of shares around 1 with a NaN among them.
std::vector<float> keepValues(uint64_t count) {
    // The shares run from 0.3 to 1.2 in steps of 0.09; strand 1, for instance, gets 7 % 11 = 7 and
    // so 0.93. Strand 3 would get 1.2 and is overwritten with NaN, which requires at least four
    // strands.
    std::vector<float> values(count);
    for (uint64_t s = 0; s < count; ++s)
        values[s] = 0.3f + 0.9f * static_cast<float>((s * 7) % 11) / 10.0f;
    values[3] = std::numeric_limits<float>::quiet_NaN();
    return values;
}

std::vector<float> fractionValues(uint64_t count) {
    std::vector<float> values(count);
    // Cycles through 0, 1/3, 2/3 and 1, so the mapped case contains both ends of the range.
    for (uint64_t s = 0; s < count; ++s)
        values[s] = static_cast<float>(s % 4) / 3.0f;
    return values;
}

class LengthKernel : public test::KernelTest {
protected:
    std::vector<Vec3f> onGpu(const LengthCase& c) {
        useStrands(strands, {StrandDataNode{uint32_t(LookKind::Length), uint64_t(c.seed)}});
        LookBlock block = nodeBlock(0);
        // The block takes its bounds in ascending order, so the reversed case 0.6 and 0.1 is
        // stored as 0.1 and 0.6. The CPU operator receives them unsorted and has to reach the same
        // result.
        block.value = {c.keep, c.fraction, std::min(c.trimMin, c.trimMax),
                       std::max(c.trimMin, c.trimMax)};
        if (c.mapped) {
            const uint64_t count = strands->strandCount();
            std::vector<float> fields = keepValues(count);
            const std::vector<float> fractions = fractionValues(count);
            fields.insert(fields.end(), fractions.begin(), fractions.end());
            uploadFloats(slot::fields, fields);
            // Two pairs of a switch and a start index into the field buffer: keep starts at 0, and
            // fraction starts at count because its values were appended after keep's.
            block.field = {1, 0, 1, static_cast<uint32_t>(count)};
        }
        // Three floats of four bytes for each point; the kernel keeps the point count, even for a
        // strand that collapses.
        engine->reserveBuffer(slot::scratch0, 12 * engine->pointCount);
        LookBindings bindings;
        bindings.in = slot::points;
        bindings.out = slot::scratch0;
        run(kernel::Length, block, bindings);
        return readPoints(slot::scratch0);
    }

    std::vector<Vec3f> onCpu(const LengthCase& c) {
        auto op = optest::makeOperator("Length", {{"keep", double(c.keep)},
                                                  {"fraction", double(c.fraction)},
                                                  {"trimMin", double(c.trimMin)},
                                                  {"trimMax", double(c.trimMax)},
                                                  {"seed", c.seed}});
        if (c.mapped) {
            const uint64_t count = strands->strandCount();
            op->params().setField("keep", std::make_shared<test::TableField>(
                                              keepValues(count), false, strands->offsets.get()));
            op->params().setField("fraction",
                                  std::make_shared<test::TableField>(fractionValues(count), false,
                                                                     strands->offsets.get()));
        }
        return optest::evaluateOn(*op, strands)->points.get();
    }
};

TEST_F(LengthKernel, TrimsAsTheCpuNodeDoes) {
    const LengthCase cases[] = {
        {"keep 0.6", 0.6f, 1.0f, 0.0f, 0.0f, 0, false},
        {"keep above 1", 1.5f, 1.0f, 0.0f, 0.0f, 0, false},
        {"keep 0", 0.0f, 1.0f, 0.0f, 0.0f, 0, false},
        {"keep below 0", -0.5f, 1.0f, 0.0f, 0.0f, 0, false},
        {"half the strands trimmed", 0.9f, 0.5f, 0.2f, 0.6f, 7, false},
        {"every strand trimmed, bounds reversed", 1.0f, 1.0f, 0.6f, 0.1f, 3, false},
        {"mapped keep and fraction", 1.0f, 0.8f, 0.1f, 0.4f, 11, true},
    };
    for (const LengthCase& c : cases)
        test::expectPointsNear(*strands, onGpu(c), onCpu(c), c.label);
}

TEST_F(LengthKernel, KeepAboveOneNeverLengthens) {
    const std::vector<Vec3f> longer = onGpu({"keep 1.5", 1.5f, 1.0f, 0.0f, 0.0f, 0, false});
    const std::vector<Vec3f> whole = onGpu({"keep 1", 1.0f, 1.0f, 0.0f, 0.0f, 0, false});
    // Equality must be exact, as a share above 1 is to act just like 1. The loop below then holds
    // that shared result against the input strands, with a small relative tolerance for rounding.
    test::expectPointsEqual(*strands, longer, whole, "keep 1.5 against keep 1");
    for (uint64_t s = 0; s < strands->strandCount(); ++s) {
        const uint64_t n = strands->strandPointCount(s);
        const float before = polylineLength(strands->strandPoints(s), n);
        const float after = polylineLength(longer.data() + strands->offsets.get()[s], n);
        EXPECT_LE(after, before * (1.0f + 1e-5f)) << "strand " << s;
    }
}

TEST_F(LengthKernel, KeepZeroOrBelowCollapsesOntoTheRoot) {
    // NaN belongs with zero and below: it must collapse the strand too and not spread into the
    // points.
    for (const float keep : {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN()}) {
        const std::vector<Vec3f> made = onGpu({"collapse", keep, 1.0f, 0.0f, 0.0f, 0, false});
        std::vector<Vec3f> roots(strands->pointCount());
        for (uint64_t s = 0; s < strands->strandCount(); ++s) {
            // An empty strand has equal offsets, so the loop body never runs and its missing first
            // point is not read.
            for (uint64_t p = strands->offsets.get()[s]; p < strands->offsets.get()[s + 1]; ++p)
                roots[p] = strands->strandPoints(s)[0];
        }
        test::expectPointsEqual(*strands, made, roots, "keep " + std::to_string(keep));
    }
}

TEST_F(LengthKernel, TrimMaxZeroNeverTrims) {
    const std::vector<Vec3f> plain = onGpu({"no trim", 0.8f, 0.0f, 0.0f, 0.0f, 5, false});
    const std::vector<Vec3f> zero = onGpu({"trimMax 0", 0.8f, 1.0f, 0.0f, 0.0f, 5, false});
    test::expectPointsEqual(*strands, zero, plain, "trimMax 0 against no fraction");
    // A control run: it differs from the zero run only in trimMax, which shows that this seed and
    // these strands do respond to trimming and that the equality above is not met by accident.
    const std::vector<Vec3f> trimmed = onGpu({"trimMax 0.5", 0.8f, 1.0f, 0.0f, 0.5f, 5, false});
    EXPECT_NE(trimmed, plain) << "a trim that counts changes the strands";
}

} // namespace
} // namespace velloran::gpu
