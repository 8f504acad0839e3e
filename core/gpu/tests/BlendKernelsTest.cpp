/*
 * Blends two sets of strands with the Blend and BlendPoints kernels and checks them against the
 * CPU's Blend node and each other. A test first calls useBoth, which uploads input A and a moved
 * copy of it as input B. The output has a slot of its own, so both inputs survive a run and
 * several cases can follow one upload.
 */
#include "kernelFixtures.h"

#include "../../operators/tests/operatorFixtures.h"
#include "MappedMode.h"
#include "gpu/KernelNames.h"
#include "gpu/LookSlots.h"
#include "graph/ParamSet.h"
#include "strands/Ramp.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran::gpu {
namespace {

using test::Mapped;

// One blend: the mix, the profile along the strand that shapes it, and whether a map of mixes
// joins in.
struct BlendCase {
    const char* label;
    float mix;
    Ramp profile;
    Mapped mapped;
};

// Rises from 0.2 at the root to 1 at the tip, so a mix applied without the profile shows near the
// root.
Ramp taper() {
    Ramp ramp;
    ramp.keys = {{0.0f, 0.2f}, {0.6f, 0.9f}, {1.0f, 1.0f}};
    return ramp;
}

std::vector<float> mappedMixes(const StrandSet& strands, Mapped mapped) {
    const uint64_t count =
        mapped == Mapped::perPoint ? strands.pointCount() : strands.strandCount();
    std::vector<float> values(count);
    // Runs through -0.2, 0.55, 1.3, 0.3, 1.05, 0.05 and 0.8, so the map leaves the range 0 to 1 on
    // both sides.
    for (uint64_t k = 0; k < count; ++k)
        values[k] = -0.2f + static_cast<float>((k * 3) % 7) / 4.0f;
    return values;
}

class BlendKernels : public test::KernelTest {
protected:
    // Input B is derived from the strands just set, so it has to come after useStrands. Taking the
    // pointer by value allows the fixture's own strands to be passed in.
    void useBoth(std::shared_ptr<const StrandSet> a) {
        useStrands(std::move(a));
        b = test::movedStrands(*strands);
        uploadPoints(slot::scratch1, *b);
    }

    std::vector<Vec3f> onGpu(int kernel, const BlendCase& c) {
        LookBlock block = nodeBlock();
        block.value = {c.mix, 0.0f, 0.0f, 0.0f};
        std::vector<float> ramps;
        // Fills ramps as well as returning the block's entries, so the upload has to follow it.
        const test::PackedRamp profile = test::packRamp(c.profile, engine->uniformCount, ramps);
        block.ramp = profile.ramp;
        block.table[0] = profile.table;
        uploadFloats(slot::ramps, ramps);
        if (c.mapped != Mapped::none) {
            uploadFloats(slot::fields, mappedMixes(*strands, c.mapped));
            block.field = {c.mapped == Mapped::perPoint ? 2u : 1u, 0, 0, 0};
        }
        // Three floats per point; the buffer has to exist before the kernel is bound to it.
        engine->reserveBuffer(slot::scratch0, 12 * engine->pointCount);
        LookBindings bindings;
        bindings.in = slot::points;
        bindings.aux0 = slot::scratch1;
        bindings.out = slot::scratch0;
        run(kernel, block, bindings);
        return readPoints(slot::scratch0);
    }

    std::vector<Vec3f> onCpu(const BlendCase& c) {
        auto op = optest::makeOperator("Blend", {{"mix", double(c.mix)}, {"profile", c.profile}});
        if (c.mapped != Mapped::none)
            op->params().setField("mix", std::make_shared<test::TableField>(
                                             mappedMixes(*strands, c.mapped),
                                             c.mapped == Mapped::perPoint, strands->offsets.get()));
        return optest::evaluatePairOn(*op, strands, b)->points.get();
    }

    // Both kernels against the CPU node and each other.
    void expectBlends(const BlendCase& c, const std::string& label) {
        const std::vector<Vec3f> byStrand = onGpu(kernel::Blend, c);
        test::expectPointsNear(*strands, byStrand, onCpu(c), label);
        // Both kernels must agree exactly, while the comparison with the CPU leaves room for
        // rounding.
        test::expectPointsEqual(*strands, onGpu(kernel::BlendPoints, c), byStrand,
                                label + ": BlendPoints against Blend");
    }

    std::shared_ptr<const StrandSet> b;
};

const BlendCase blendCases[] = {
    {"mix 0.35 along a profile", 0.35f, taper(), Mapped::none},
    {"mix 1", 1.0f, Ramp(1.0f), Mapped::none},
    {"mix above 1", 1.7f, taper(), Mapped::none},
    {"mix below 0", -0.4f, taper(), Mapped::none},
    {"mapped per strand", 0.8f, taper(), Mapped::perStrand},
    {"mapped per point", 0.8f, Ramp(1.0f), Mapped::perPoint},
};

TEST_F(BlendKernels, BothKernelsBlendAsTheCpuNode) {
    useBoth(strands);
    for (const BlendCase& c : blendCases)
        expectBlends(c, std::string("mixed counts, ") + c.label);
    // With one count for all the profile comes from its per-point table.
    useBoth(optest::wavyStrands(40, 9));
    for (const BlendCase& c : blendCases)
        expectBlends(c, std::string("one count, ") + c.label);
}

TEST_F(BlendKernels, MixZeroIsInputAAndMixOneInputB) {
    useBoth(strands);
    test::expectPointsEqual(*strands, onGpu(kernel::Blend, {"mix 0", 0.0f, taper(), Mapped::none}),
                            strands->points.get(), "mix 0");
    test::expectPointsNear(*strands,
                           onGpu(kernel::Blend, {"mix 1", 1.0f, Ramp(1.0f), Mapped::none}),
                           b->points.get(), "mix 1");
    // The mix is limited to 1 before the profile multiplies it. Limited afterwards, mix 3 would
    // weigh 3 x 0.2 = 0.6 at the root, where mix 1 weighs 0.2.
    test::expectPointsEqual(*strands, onGpu(kernel::Blend, {"mix 3", 3.0f, taper(), Mapped::none}),
                            onGpu(kernel::Blend, {"mix 1", 1.0f, taper(), Mapped::none}),
                            "mix 3 against mix 1");
}

} // namespace
} // namespace velloran::gpu
