/*
 * Runs the width kernels on the fixture's strands and holds what they write against the CPU's
 * Width operator. A WidthCase travels two ways: onGpu packs it into a block, a ramp table and an
 * optional field buffer, while onCpu sets the same numbers as operator params. mappedWidths feeds
 * both ways, so they read one and the same field. Two further tests check the range of the random
 * factors and the reading of the profile by arc length without the CPU, and the last one runs
 * UvWidths by itself on uploaded widths.
 */
#include "kernelFixtures.h"

#include "../../operators/tests/operatorFixtures.h"
#include "MappedMode.h"
#include "gpu/KernelNames.h"
#include "gpu/LookKind.h"
#include "gpu/LookSlots.h"
#include "graph/ParamSet.h"
#include "strands/Ramp.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace velloran::gpu {
namespace {

using test::Mapped;

struct WidthCase {
    const char* label;
    float width;
    float randomness;
    long long seed;
    Ramp profile;
    Mapped mapped;
};

Ramp taper() {
    Ramp ramp;
    ramp.keys = {{0.0f, 1.0f}, {1.0f, 0.3f}};
    return ramp;
}

// Uneven key spacing and the linear flag set make this differ from taper, which leaves the flag at
// its default, so the cases cover both settings.
Ramp threeKeys() {
    Ramp ramp;
    ramp.keys = {{0.0f, 1.0f}, {0.4f, 0.5f}, {1.0f, 0.1f}};
    ramp.linear = true;
    return ramp;
}

std::vector<float> mappedWidths(const StrandSet& strands, Mapped mapped) {
    const uint64_t count =
        mapped == Mapped::perPoint ? strands.pointCount() : strands.strandCount();
    std::vector<float> values(count);
    for (uint64_t k = 0; k < count; ++k)
        values[k] = 0.5f + static_cast<float>((k * 5) % 13) / 8.0f;
    return values;
}

class WidthKernels : public test::KernelTest {
protected:
    // The widths kernel Width or WidthPoints makes, and the points it leaves.
    std::vector<float> onGpu(int kernel, const WidthCase& c) {
        useStrands(strands, {StrandDataNode{uint32_t(LookKind::Width), uint64_t(c.seed)}});
        LookBlock block = nodeBlock(0);
        block.value = {c.width, c.randomness, 0.0f, 0.0f};
        std::vector<float> ramps;
        // Packing fills ramps as well as returning the block's part, so it has to come before the
        // upload below.
        const test::PackedRamp profile = test::packRamp(c.profile, 0, ramps);
        block.ramp = profile.ramp;
        uploadFloats(slot::ramps, ramps);
        if (c.mapped != Mapped::none) {
            uploadFloats(slot::fields, mappedWidths(*strands, c.mapped));
            // The first word tells the kernel how to index the fields buffer: 1 by strand, 2 by
            // point. Without a mapping it stays as nodeBlock left it.
            block.field = {c.mapped == Mapped::perPoint ? 2u : 1u, 0, 0, 0};
        }
        // One four-byte float per point. The widths go to a slot of their own, which keeps the
        // input points intact for the comparison after the runs.
        engine->reserveBuffer(slot::madeWidths, 4 * engine->pointCount);
        LookBindings bindings;
        bindings.in = slot::points;
        bindings.out = slot::madeWidths;
        run(kernel, block, bindings);
        return readFloats(slot::madeWidths, engine->pointCount);
    }

    std::shared_ptr<const StrandSet> onCpu(const WidthCase& c) {
        auto op = optest::makeOperator("Width", {{"width", double(c.width)},
                                                 {"randomness", double(c.randomness)},
                                                 {"seed", c.seed},
                                                 {"profile", c.profile}});
        // The plain width stays set beneath the field, just as onGpu keeps c.width in block.value
        // beside its field. Both sides must be given the same pair, or a mapped case compares
        // different settings.
        if (c.mapped != Mapped::none)
            op->params().setField(
                "width", std::make_shared<test::TableField>(mappedWidths(*strands, c.mapped),
                                                            c.mapped == Mapped::perPoint,
                                                            strands->offsets.get()));
        return optest::evaluateOn(*op, strands);
    }
};

// The comparison has two steps of different strictness. Width is held to the CPU within a
// tolerance, then WidthPoints is held to Width bit for bit, so the two kernels may not differ even
// by rounding.
TEST_F(WidthKernels, BothKernelsGiveTheCpuWidthsAndLeaveThePoints) {
    const WidthCase cases[] = {
        {"constant profile", 0.02f, 0.0f, 0, Ramp(1.0f), Mapped::none},
        {"taper", 0.02f, 0.0f, 0, taper(), Mapped::none},
        {"three linear keys", 0.015f, 0.0f, 0, threeKeys(), Mapped::none},
        {"randomness 0.5", 0.02f, 0.5f, 3, taper(), Mapped::none},
        {"mapped per strand", 0.01f, 0.25f, 9, threeKeys(), Mapped::perStrand},
        {"mapped per point", 0.01f, 0.0f, 0, taper(), Mapped::perPoint},
    };
    for (const WidthCase& c : cases) {
        const auto cpu = onCpu(c);
        const std::vector<float> byStrand = onGpu(kernel::Width, c);
        // Both runs write slot::madeWidths, so this one overwrites the first. That is harmless
        // since onGpu has already read the first result back into a vector.
        const std::vector<float> byPoint = onGpu(kernel::WidthPoints, c);
        test::expectValuesNear(*strands, byStrand, cpu->widths.get(), c.label);
        for (uint64_t p = 0; p < byPoint.size(); ++p)
            ASSERT_EQ(std::bit_cast<uint32_t>(byPoint[p]), std::bit_cast<uint32_t>(byStrand[p]))
                << c.label << ": WidthPoints against Width at point " << p;
        test::expectPointsEqual(*strands, cpu->points.get(), strands->points.get(),
                                std::string(c.label) + ": the CPU node's points");
        // Read once both kernels have run, because this slot was bound as the input of each.
        test::expectPointsEqual(*strands, readPoints(slot::points), strands->points.get(),
                                std::string(c.label) + ": the kernels' points");
    }
}

// With a constant profile of 1, dividing by the width 0.02 leaves the bare random factor.
// Randomness 0.5 must give factors from 0.5 up to but not including 1.5; a made width of 0.013,
// for instance, is a factor of 0.65.
TEST_F(WidthKernels, RandomnessScalesEachStrandWithinItsRange) {
    const std::vector<float> made =
        onGpu(kernel::Width, {"randomness 0.5", 0.02f, 0.5f, 3, Ramp(1.0f), Mapped::none});
    // Both start values lie outside the allowed range on the far side, so the first factor read
    // replaces them both.
    float lowest = 2.0f;
    float highest = 0.0f;
    for (uint64_t s = 0; s < strands->strandCount(); ++s) {
        const uint64_t first = strands->offsets.get()[s];
        for (uint64_t p = first; p < strands->offsets.get()[s + 1]; ++p) {
            const float factor = made[p] / 0.02f;
            EXPECT_GE(factor, 0.5f) << "strand " << s;
            EXPECT_LT(factor, 1.5f) << "strand " << s;
            // Exact equality, since the factor is drawn once per strand and nothing else varies
            // along it here.
            EXPECT_EQ(made[p], made[first]) << "strand " << s << " point " << p - first;
            lowest = std::min(lowest, factor);
            highest = std::max(highest, factor);
        }
    }
    // Guards against a kernel that gives every strand the same factor, which would pass all the
    // checks above.
    EXPECT_GT(highest - lowest, 0.5f) << "the factors spread over the range";
}

// Width 1 and no randomness make each made width the profile's own value at that point's share, so
// it can be compared with profile.evaluate directly.
TEST_F(WidthKernels, TheProfileIsReadByArcLength) {
    const Ramp profile = threeKeys();
    const std::vector<float> made =
        onGpu(kernel::Width, {"arc length", 1.0f, 0.0f, 0, profile, Mapped::none});
    // Uneven segments put the arc share away from the index share somewhere.
    float largest = 0.0f;
    for (uint64_t s = 0; s < strands->strandCount(); ++s) {
        const uint64_t n = strands->strandPointCount(s);
        // The ends are left out because their shares are 0 and 1 by either measure. Writing k + 1
        // < n rather than k < n - 1 also keeps the unsigned count from wrapping on an empty
        // strand.
        for (uint64_t k = 1; k + 1 < n; ++k) {
            const float byIndex =
                profile.evaluate(static_cast<float>(k) / static_cast<float>(n - 1));
            largest = std::max(largest, std::abs(made[strands->offsets.get()[s] + k] - byIndex));
        }
    }
    // One clearly different point is enough; strands with even segments may agree with the index
    // share throughout.
    EXPECT_GT(largest, 0.01f);
    // Both ends of a segment without length sit at the same share.
    const uint64_t zero = strands->offsets.get()[test::fixture::zeroSegment];
    // Points 1 and 2 bound the segment without length. The check after it shows that the profile
    // does change along this strand, so the equality is not that of a flat result.
    EXPECT_EQ(made[zero + 1], made[zero + 2]);
    EXPECT_NE(made[zero], made[zero + 1]);
    // Without length the index share counts; a single point reads the root's value.
    const uint64_t collapsed = strands->offsets.get()[test::fixture::collapsed];
    // Four points give the shares 0, 1/3, 2/3 and 1. Read linearly, the second is 1 - 0.5 * (0.333
    // / 0.4), about 0.583.
    for (uint64_t k = 0; k < 4; ++k)
        EXPECT_NEAR(made[collapsed + k], profile.evaluate(static_cast<float>(k) / 3.0f), 1e-6f)
            << k;
    EXPECT_NEAR(made[strands->offsets.get()[test::fixture::onePoint]], profile.evaluate(0.0f),
                1e-6f);
}

TEST_F(WidthKernels, UvWidthsFillTheSecondWordOfEachTargetPoint) {
    const std::vector<float>& widths = strands->widths.get();
    uploadFloats(slot::madeWidths, widths);
    std::vector<uint32_t> shown;
    // Every third point, so that target and point numbers differ from the second entry on and a
    // kernel that ignores the list is caught.
    for (uint32_t p = 0; p < engine->pointCount; p += 3)
        shown.push_back(p);
    uploadWords(slot::shownPoints, shown);
    for (const bool listed : {false, true}) {
        const uint64_t targets = listed ? shown.size() : engine->pointCount;
        // The fill marks words the kernel must leave alone. Two words are reserved per target, of
        // which only the second is to be written.
        uploadWords(slot::scratch0, std::vector<uint32_t>(2 * targets, 0x12345678u));
        LookBlock block = nodeBlock();
        // Here the count is that of the targets, not of the strands' points; with a list it is
        // about a third of them.
        block.pointCount = static_cast<uint32_t>(targets);
        block.flag[0] = listed ? 1u : 0u;
        LookBindings bindings;
        bindings.in = slot::madeWidths;
        bindings.out = slot::scratch0;
        bindings.aux0 = listed ? slot::shownPoints : -1;
        run(kernel::UvWidths, block, bindings);
        const std::vector<uint32_t> made = readWords(slot::scratch0, 2 * targets);
        for (uint64_t p = 0; p < targets; ++p) {
            ASSERT_EQ(made[2 * p], 0x12345678u) << "listed " << listed << " target " << p;
            // With the list, target 2 stands for point 6, so word 5 must hold the bits of
            // widths[6]. Without it, word 5 holds those of widths[2].
            ASSERT_EQ(made[2 * p + 1], std::bit_cast<uint32_t>(widths[listed ? shown[p] : p]))
                << "listed " << listed << " target " << p;
        }
    }
}

} // namespace
} // namespace velloran::gpu
